// When a calendar's meeting takes place: a DATE or DATE-TIME value as the file writes it, the instant it names
// (a time with a TZID in that zone, by ICU's zones, which know the IANA names and the Windows ones that Outlook
// writes), and the next meeting of a repeating series (its RRULE expanded by libical).
//
//   std::optional<IcsTime> start = ics_time("20241104T093000", false, "Eastern Standard Time");
//   ics_instant_ms(*start);                          // 2024-11-04 14:30 UTC
//   ics_next(*start, "FREQ=WEEKLY;BYDAY=MO", {}, 3'600'000, now_ms);   // the first Monday meeting not over by now
//
// Pure functions of their arguments and the machine's zone (for floating times); any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/material/meeting_materials.h"

namespace tavro::app::context {

// IcsTime: a date, or a date and time: in UTC (a final Z), in the zone `zone` (a TZID), or floating (the same
// wall-clock time wherever the reader is).
struct IcsTime {
  int year = 0;
  int month = 0;
  int day = 0;
  bool timed = false;
  int hour = 0;
  int minute = 0;
  int second = 0;
  bool utc = false;
  std::string zone;  // the TZID as written; empty for UTC and floating times

  friend bool operator==(const IcsTime&, const IcsTime&) = default;
};

// ics_time: the value `value` (trimmed) read by the reader's rules: "YYYYMMDD", or with `date_value` (VALUE=DATE)
// only the date of any longer value; "YYYYMMDDTHHMM" and more, seconds when two digits follow, "Z" or "z" at the
// end for UTC; `zone` is kept for a time that is not UTC. None for a month outside 1-12, a day the month lacks,
// an hour above 23, a minute above 59, or any other form.
std::optional<IcsTime> ics_time(std::string_view value, bool date_value, std::string_view zone);

// ics_zone_known: whether ICU knows `zone` by its IANA name (or an alias of one) or its Windows name.
bool ics_zone_known(std::string_view zone);

// ics_instant_ms: milliseconds since 1970 UTC of `time`: UTC as written; in its zone when ICU knows it (a time
// that a change of clocks skips is read with the offset before it, one that comes twice is the first, as
// RFC 5545 says); floating times, dates (their midnight) and unknown zones in the machine's own zone.
std::int64_t ics_instant_ms(const IcsTime& time);

// ics_event_start: `time` as the pages show it: a date alone; a time in a known zone or in UTC as its UTC date
// and time ("utc" set, so the page shows it in the user's zone); a floating time, or one in a zone ICU does not
// know, as written.
EventStart ics_event_start(const IcsTime& time);

// ics_next: the first occurrence of the series that starts at `first` and repeats by `rule` (an RRULE value),
// leaving out those whose instants are in `skipped` (EXDATE, and the occurrences that an override moved), whose
// end (its start and `length_ms`) is after `now_ms`; the last occurrence when all are over. Occurrences are
// expanded in `first`'s own frame (its zone's wall clock). None when the rule cannot be read or gives nothing.
std::optional<IcsTime> ics_next(const IcsTime& first, std::string_view rule, const std::vector<std::int64_t>& skipped,
                                std::int64_t length_ms, std::int64_t now_ms);

}  // namespace tavro::app::context
