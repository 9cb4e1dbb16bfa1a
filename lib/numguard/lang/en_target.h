// The English target reader: every value an English translation may express, read generously so that a
// source number rendered as a word, a month, an ordinal or a multiplicative is found (one, first, second,
// May, twice, a dozen, noon, a hundred).
//
//   english_numbers("See you on May 5, twice a week.");  // {5, 5, 2}
#pragma once

#include <string_view>
#include <vector>

#include "numguard/model.h"

namespace tavro::numguard {

// english_numbers: in this order, the values and alternatives of the English source reading of `text`; the
// codes' values (the whole, then each dotted piece: v2.1 gives 2.1, 2 and 1); and one value for each
// number-like word (extra words, months, ordinals, "a"/"an" before a scale word). Repeats kept. Never fails.
std::vector<double> english_numbers(std::string_view text);

class EnglishTargetReader final : public TargetNumberReader {
 public:
  constexpr EnglishTargetReader() = default;

  // read_values: english_numbers of `text`. read_typed_values is the default (every unit None).
  std::vector<double> read_values(std::string_view text) const override;
};

// The one shared English target reader.
inline constexpr EnglishTargetReader kEnglishTargetReader{};

}  // namespace tavro::numguard
