/*
 * Reads calendar date values, turns them into instants and finds the relevant occurrence of a
 * repeating meeting. ics_time checks the text and fills an IcsTime of plain fields; ics_instant_ms
 * later gives those fields a meaning by choosing UTC, a named ICU zone or the machine's zone.
 * ics_next lets libical step through wall-clock dates and sends each one through ics_instant_ms,
 * so that skipping and the comparison with now work on real instants. ics_event_start uses the
 * same conversion for display, but keeps the written clock when no known zone fixes the instant.
 */
#include "context/ics/ics_when.h"

#include <libical/ical.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include "base/text.h"
#include "base/unicode.h"

namespace tavro::app::context {
namespace {

using namespace std::chrono;

// Occurrences looked at in one series: a daily meeting for more than two hundred years.
constexpr int kMostOccurrences = 100'000;
constexpr std::int64_t kDayMs = 86'400'000;

// True for an empty view as well, so callers check the length before they ask.
bool ascii_digits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return base::is_ascii_digit(c); });
}

// Needs ASCII digits at `at` and `at` + 1; it checks neither the characters nor the bounds.
int two_digits(std::string_view s, std::size_t at) { return (s[at] - '0') * 10 + (s[at + 1] - '0'); }

// zone_of: ICU's zone of a TZID: a Windows name through ICU's table of them, else an IANA name or alias; none
// for a name ICU does not know.
std::unique_ptr<icu::TimeZone> zone_of(std::string_view name) {
  if (name.empty()) return nullptr;
  const icu::UnicodeString given = icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), name.size()));
  icu::UnicodeString id;
  UErrorCode status = U_ZERO_ERROR;
  // A name missing from the Windows table leaves `id` empty without an error status, so both
  // outcomes fall back to the name as given.
  icu::TimeZone::getIDForWindowsID(given, nullptr, id, status);
  if (U_FAILURE(status) || id.isEmpty()) id = given;
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(id));
  icu::UnicodeString found;
  if (!zone || zone->getID(found) == icu::UnicodeString(UCAL_UNKNOWN_ZONE_ID)) return nullptr;
  return zone;
}

// wall_in: the instant of a wall-clock time in `zone` (adopted), RFC 5545's way with the changes of clocks.
std::optional<std::int64_t> wall_in(icu::TimeZone* zone, const IcsTime& time) {
  UErrorCode status = U_ZERO_ERROR;
  icu::GregorianCalendar calendar(zone, status);
  if (U_FAILURE(status)) return std::nullopt;
  // For a skipped time, LAST keeps the offset before the change: 02:30 on 2024-03-10 in New York
  // is read at UTC-5, giving 07:30 UTC, which clocks there show as 03:30. For a repeated time,
  // FIRST takes the earlier of the two instants.
  calendar.setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
  calendar.setSkippedWallTimeOption(UCAL_WALLTIME_LAST);
  // A new calendar holds the current moment; clearing it keeps today's milliseconds out of the
  // result, which ics_next compares for exact equality.
  calendar.clear();
  // ICU counts months from 0, hence the minus one. A date without a time becomes midnight.
  calendar.set(time.year, time.month - 1, time.day, time.timed ? time.hour : 0, time.timed ? time.minute : 0,
               time.timed ? time.second : 0);
  const UDate at = calendar.getTime(status);
  if (U_FAILURE(status)) return std::nullopt;
  return static_cast<std::int64_t>(at);
}

// Reads the fields as UTC with no zone lookup; for a plain date the clock fields are still zero,
// which gives midnight. 1970-01-02 00:00:00 gives 86'400'000.
std::int64_t utc_ms(const IcsTime& time) {
  const sys_days day = year_month_day{year{time.year}, month{static_cast<unsigned>(time.month)},
                                      std::chrono::day{static_cast<unsigned>(time.day)}};
  const auto at = day + hours{time.hour} + minutes{time.minute} + seconds{time.second};
  return duration_cast<milliseconds>(at.time_since_epoch()).count();
}

std::string date_text(int y, unsigned m, unsigned d) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", y, m, d);
  return text;
}

std::string clock_text(long long h, long long m) {
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld", h, m);
  return text;
}

}  // namespace

std::optional<IcsTime> ics_time(std::string_view value, bool date_value, std::string_view zone) {
  const std::string_view s = base::trim_white_space(value);
  // The digit check comes before stoi and two_digits, which rely on it.
  if (s.size() < 8 || !ascii_digits(s.substr(0, 8))) return std::nullopt;
  IcsTime time{.year = std::stoi(std::string(s.substr(0, 4))), .month = two_digits(s, 4), .day = two_digits(s, 6)};
  if (time.month < 1 || time.month > 12) return std::nullopt;
  const year_month_day day{year{time.year}, month{static_cast<unsigned>(time.month)},
                           std::chrono::day{static_cast<unsigned>(time.day)}};
  if (time.day < 1 || !day.ok()) return std::nullopt;
  // With `date_value` whatever follows the eighth digit is ignored, so "20241104T0930" gives just
  // the date. The zone is not stored for dates.
  if (date_value || base::code_point_count(s) == 8) return time;
  if (s.size() < 13 || s[8] != 'T' || !ascii_digits(s.substr(9, 4))) return std::nullopt;
  time.timed = true;
  time.hour = two_digits(s, 9);
  time.minute = two_digits(s, 11);
  if (time.hour > 23 || time.minute > 59) return std::nullopt;
  // Seconds are optional, and a leap second is pulled back into the minute: "20241104T235960Z" is
  // kept as 23:59:59.
  if (s.size() >= 15 && ascii_digits(s.substr(13, 2))) time.second = std::min(two_digits(s, 13), 59);
  time.utc = s.back() == 'Z' || s.back() == 'z';
  if (!time.utc) time.zone = std::string(zone);
  return time;
}

bool ics_zone_known(std::string_view zone) { return zone_of(zone) != nullptr; }

std::int64_t ics_instant_ms(const IcsTime& time) {
  if (time.utc) return utc_ms(time);
  if (time.timed) {
    if (std::unique_ptr<icu::TimeZone> zone = zone_of(time.zone)) {
      // The calendar in wall_in adopts the zone and deletes it, so ownership is released here.
      if (auto at = wall_in(zone.release(), time)) return *at;
    }
  }
  // Reached by dates, floating times, unknown zones and a failed conversion above. Reading the
  // fields as UTC is the last resort, so that the caller still gets a number.
  return wall_in(icu::TimeZone::createDefault(), time).value_or(utc_ms(time));
}

EventStart ics_event_start(const IcsTime& time) {
  EventStart start{.date = date_text(time.year, static_cast<unsigned>(time.month), static_cast<unsigned>(time.day)),
                   .time = std::nullopt,
                   .utc = false};
  if (!time.timed) return start;
  if (!time.utc && !ics_zone_known(time.zone)) {
    start.time = clock_text(time.hour, time.minute);
    return start;
  }
  // The UTC date can differ from the written one: 21:00 on 2024-11-04 in New York is 02:00 UTC on
  // 2024-11-05, so the date is rebuilt along with the clock.
  const sys_time<milliseconds> at{milliseconds{ics_instant_ms(time)}};
  // floor, unlike a cast that truncates toward zero, keeps the time of day non-negative for
  // instants before 1970.
  const sys_days day = floor<days>(at);
  const year_month_day ymd{day};
  const hh_mm_ss clock{floor<minutes>(at - day)};
  start.date =
      date_text(static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
  start.time = clock_text(clock.hours().count(), clock.minutes().count());
  start.utc = true;
  return start;
}

std::optional<IcsTime> ics_next(const IcsTime& first, std::string_view rule, const std::vector<std::int64_t>& skipped,
                                std::int64_t length_ms, std::int64_t now_ms) {
  const std::string text(rule);
  icalrecurrencetype recurrence = icalrecurrencetype_from_string(text.c_str());
  if (recurrence.freq == ICAL_NO_RECURRENCE) return std::nullopt;
  icaltimetype start = icaltime_null_time();
  start.year = first.year;
  start.month = first.month;
  start.day = first.day;
  start.hour = first.hour;
  start.minute = first.minute;
  start.second = first.second;
  start.is_date = first.timed ? 0 : 1;
  // Only UTC is passed to libical. Other starts stay zoneless, so a weekly 09:30 remains 09:30 on
  // the wall when clocks change, and ics_instant_ms applies the offset of each date.
  if (first.utc) start.zone = icaltimezone_get_utc_timezone();
  std::optional<IcsTime> last;
  if (icalrecur_iterator* occurrences = icalrecur_iterator_new(recurrence, start)) {
    // The bound stops a rule without an end when `now_ms` lies very far ahead; skipped occurrences
    // count toward it too.
    for (int n = 0; n < kMostOccurrences; ++n) {
      const icaltimetype next = icalrecur_iterator_next(occurrences);
      if (icaltime_is_null_time(next)) break;
      IcsTime occurrence = first;
      occurrence.year = next.year;
      occurrence.month = next.month;
      occurrence.day = next.day;
      if (first.timed) {
        occurrence.hour = next.hour;
        occurrence.minute = next.minute;
        occurrence.second = next.second;
      }
      const std::int64_t at = ics_instant_ms(occurrence);
      // Skipping before `last` is set means that an excluded occurrence is not returned even when
      // the whole series is over.
      if (std::find(skipped.begin(), skipped.end(), at) != skipped.end()) continue;
      last = occurrence;
      // A date lasts at least one day, even with `length_ms` 0. The comparison is strict: a
      // meeting from 09:30 to 10:30 counts as over at exactly 10:30.
      if (at + std::max<std::int64_t>(length_ms, first.timed ? 0 : kDayMs) > now_ms) break;
    }
    icalrecur_iterator_free(occurrences);
  }
  // The rule is a plain struct that does not free its RSCALE text itself; it is released once the
  // iterator is gone.
  if (recurrence.rscale != nullptr) icalmemory_free_buffer(recurrence.rscale);
  return last;
}

}  // namespace tavro::app::context
