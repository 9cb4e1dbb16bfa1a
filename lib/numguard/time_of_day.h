// Times of day: clock times marked as morning or afternoon, a.m and p.m markers, phrases such as "in the
// evening", and Korean, Chinese and Japanese day-part words before an hour. The added pass uses them to find
// a half of the day that a translation states and its source does not back.
//
//   added_mentions("see you at 3", "see you at 3 p.m.");      // {TimeOfDay, "3 p.m"} ("numguard/added.h")
//   added_mentions("see you at 15:00", "see you at 3 p.m.");  // {}: the source has an afternoon
//
// The passes themselves run on a text decoded once ("numguard/internal/passes.h").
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

// DayHalves: which halves of the day a source text mentions.
struct DayHalves {
  bool morning = false;
  bool afternoon = false;

  friend bool operator==(const DayHalves&, const DayHalves&) = default;
};

}  // namespace tavro::numguard
