// Times of day: clock times marked as morning or afternoon, a.m and p.m markers, phrases such as "in the
// evening", and Korean, Chinese and Japanese day-part words before an hour. The added pass uses them to find
// a half of the day that a translation states and its source does not back.
//
//   added_times_of_day("see you at 3", "see you at 3 p.m.");   // {"3 p.m"}
//   added_times_of_day("see you at 15:00", "see you at 3 p.m.");  // {}: the source has an afternoon
//
// English and Spanish are read on guard tokens ("numguard/tokens.h"), Korean, Chinese and Japanese on
// characters, whatever the language of the text. Pure functions; never fail.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::numguard {

// TimeOfDay: which half of the day a mention states.
enum class TimeOfDay : std::uint8_t {
  Morning = 0,
  Afternoon = 1,  // afternoon, evening and the night words of the second half
  Either = 2,     // night, noon, midnight, meals, hour 0: counts for both halves
};

// TimeOfDayMention: one mention, its text copied from the given text as written.
struct TimeOfDayMention {
  TimeOfDay when = TimeOfDay::Either;
  std::string text;

  friend bool operator==(const TimeOfDayMention&, const TimeOfDayMention&) = default;
};

// time_of_day_mentions: the mentions of `text`: those read on tokens in token order, then those read on
// characters in character order.
std::vector<TimeOfDayMention> time_of_day_mentions(std::string_view text);

// DayHalves: which halves of the day a source text mentions.
struct DayHalves {
  bool morning = false;
  bool afternoon = false;

  friend bool operator==(const DayHalves&, const DayHalves&) = default;
};

// source_day_halves: the halves of the day that `source` mentions, by its time-of-day mentions, its day-part
// and meal words and its 24-hour clock times.
DayHalves source_day_halves(std::string_view source);

// added_times_of_day: the texts of the time-of-day mentions of `translation` that `source` does not back
// (a morning mention needs a morning in the source, an afternoon one an afternoon, an Either one either),
// in order, without repeats.
std::vector<std::string> added_times_of_day(std::string_view source, std::string_view translation);

}  // namespace tavro::numguard
