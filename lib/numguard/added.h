// The added pass: what a translation states that its source does not back — a half of the day, or money in
// a currency the source never mentions. numbers_check turns each mention into a finding.
//
//   added_mentions("It costs 5.", "It costs 5 euros at 3 pm.");
//   // {{TimeOfDay, "3 pm"}, {Money, "5 euros"}}
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::numguard {

enum class AddedKind : std::uint8_t {
  TimeOfDay = 0,
  Money = 1,
};

// AddedMention: one unbacked mention, its text as written in the translation.
struct AddedMention {
  AddedKind kind = AddedKind::TimeOfDay;
  std::string text;

  friend bool operator==(const AddedMention&, const AddedMention&) = default;
};

// added_mentions: the time-of-day mentions of `translation` that `source` does not back (added_times_of_day,
// "numguard/time_of_day.h"), then its money mentions in currencies that `source` does not back
// (currency_backed, "numguard/money.h"); each kind without repeats. Never fails.
std::vector<AddedMention> added_mentions(std::string_view source, std::string_view translation);

}  // namespace tavro::numguard
