// The calendar reader: one meeting out of an iCalendar (.ics) file, by the program's own rules for content
// lines (folding, parameters, quoted values, escapes) and only as far as a meeting's title, start, people, their
// organisations and agenda need them. Every other property and component is passed over.
//
//   std::optional<CalendarEvent> event = ics_read(bytes, base::wall_ms(clock));
//   if (!event) return "no_event";
//   event->attendees;       // "Minsu Kim", ... the organizer first
//   event->organisations;   // "Acme", ... from the people's mail domains
//
// Pure functions of their text; any thread. The reader never fails: what it cannot read it skips.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/material/meeting_materials.h"

namespace tavro::app::context {

// At most this many people and organisations, and characters of agenda.
inline constexpr std::size_t kMaxAttendees = 200;
inline constexpr std::size_t kMaxOrganisations = 20;
inline constexpr std::size_t kMaxDescriptionChars = 20'000;

// CalendarEvent: the meeting a calendar file describes.
struct CalendarEvent {
  std::string title;                       // SUMMARY unescaped, white space collapsed; empty when none
  std::vector<std::string> attendees;      // ORGANIZER and ATTENDEE names (CN), the organizer first; no two equal
                                           // ignoring ASCII case; at most kMaxAttendees
  std::vector<std::string> organisations;  // from the people's mail domains, the organizer's first; at most
                                           // kMaxOrganisations, no two equal ignoring ASCII case
  std::string description;                 // the agenda: DESCRIPTION up to its first rule line,
                                           // without links and addresses; at most kMaxDescriptionChars
  std::optional<EventStart> start;         // DTSTART when it names a real date and time

  friend bool operator==(const CalendarEvent&, const CalendarEvent&) = default;
};

// ics_read: the event of the file's bytes `text`, read at `now_ms` (milliseconds since 1970 UTC): the first
// finished VEVENT that is not the override of one occurrence (RECURRENCE-ID), or the first finished one when all
// are. None when the text finishes no VEVENT (an event without its END is dropped). Leading byte-order marks are
// skipped; a line that starts with one space or tab continues the line before without that character, and
// only the unfolded lines are made valid UTF-8 (bytes that are not become U+FFFD), so a character that a fold
// cut in two is whole again. The start (ics_time, ics_event_start): a date, or a time converted from its
// TZID's zone or UTC to UTC, or a floating time as written; a month outside 1-12, a day the month does not
// have, an hour above 23 or a minute above 59 gives no start, as any other form does. A repeating meeting
// (RRULE) starts at its occurrence not over by `now_ms` (its length from DTEND), EXDATE's occurrences left out
// and an override of the same UID standing at its own time instead of the one it replaces; the last one once
// the series is over. People with a CUTYPE other than "individual" bring nothing.
std::optional<CalendarEvent> ics_read(std::string_view text, std::int64_t now_ms);

// ics_unescape: `text` with the escapes undone: "\n" or "\N" gives a line feed, a backslash before any
// other character gives that character, a backslash at the very end is dropped.
std::string ics_unescape(std::string_view text);

// collapse_whitespace: the pieces of `text` between runs of Unicode white space, joined with one space (so
// the ends are trimmed).
std::string collapse_whitespace(std::string_view text);

}  // namespace tavro::app::context
