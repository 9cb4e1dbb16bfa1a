// A calendar file opened as the meeting's event: read, checked and turned into what the meeting uses (its
// people, organisations and agenda as glossary entries, and the terms shown to the user).
//
//   auto event = material_event_read(path, base::wall_ms(clock));   // "not_ics", "unreadable", "too_big", "no_event"
//   if (event) material_event_put(app, std::move(*event));
//
// Any thread but the user interface thread for a file (it reads up to 2 MiB).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "base/error.h"
#include "context/ics/ics_read.h"
#include "context/material/meeting_materials.h"

namespace tavro::app::context {

// The largest calendar file read.
inline constexpr std::uintmax_t kMaxCalendarBytes = 2 * 1024 * 1024;

// The refusals of material_event_read, as the pages know them.
inline constexpr std::string_view kNotIcs = "not_ics";
inline constexpr std::string_view kUnreadable = "unreadable";
inline constexpr std::string_view kTooBig = "too_big";
inline constexpr std::string_view kNoEvent = "no_event";

// material_event_of: the meeting's view of `calendar`: the entries of its people (attendee_entries), then one
// term per organisation, then the terms of its title and agenda (term_candidates), a repeated lower-cased
// source left out; and the shown terms: the organisations (once, ignoring ASCII case), then the agenda's terms
// that are not a person's or organisation's, those whose first character is not alphabetic last.
MaterialEvent material_event_of(const CalendarEvent& calendar);

// material_event_read: the event of the calendar file at `path`, read at `now_ms` (ics_read: a repeating meeting
// at its next occurrence). Errors (InvalidInput, the message the word): kNotIcs when the name does not end in
// ".ics" (any ASCII case); kUnreadable when it cannot be opened, measured or read; kTooBig over
// kMaxCalendarBytes; kNoEvent when ics_read finds none. Bytes that are not UTF-8 become U+FFFD once the lines are
// unfolded.
[[nodiscard]] Result<MaterialEvent> material_event_read(const std::filesystem::path& path, std::int64_t now_ms);

}  // namespace tavro::app::context
