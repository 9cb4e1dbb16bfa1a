// The Spanish target reader: every value a Spanish translation may express, read generously so that a
// source number is found however the translation writes it: digits under both readings of their
// separators (3,5 is 35 and 3.5), number words one by one and composed, months, primero, docena, mediodía,
// halves and quarters (las tres y media, dos horas y media, y cuarto) and un par. As in the source reader,
// a number never continues across punctuation.
//
//   spanish_numbers("Llega el 5 de mayo a las tres y media.");  // {5, 5, 3, 3, 0.5, 3.5, 30}
#pragma once

#include <string_view>
#include <vector>

#include "numguard/model.h"

namespace tavro::numguard {

// spanish_numbers: the values of `text` in token order ("numguard/lang/es_words.h"), then 2 for each
// "un par" and 0.5 and 30 for each "media hora". Repeats kept. Never fails; empty for an empty text.
std::vector<double> spanish_numbers(std::string_view text);

class SpanishTargetReader final : public TargetNumberReader {
 public:
  constexpr SpanishTargetReader() = default;

  // read_values: spanish_numbers of `text`. read_typed_values is the default (every unit None).
  std::vector<double> read_values(std::string_view text) const override;
};

// The one shared Spanish target reader.
inline constexpr SpanishTargetReader kSpanishTargetReader{};

}  // namespace tavro::numguard
