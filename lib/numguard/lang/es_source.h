// The Spanish source reader: the numbers of a Spanish line that a translation must carry, and the version
// numbers that must reappear letter for letter.
//
//   kSpanishSourceReader.read_numbers("La versión 2.0 llega a 1.500 usuarios en dos mil quinientos días.");
//   // numbers: {"1.500", 1500, alternatives {1.5}}, {"dos mil quinientos", 2500}; codes: {"2.0"}
//
// Digits are read with the Spanish decimal comma and thousands point (1.234,5), or the other way round:
// a number with one separator before exactly three digits (1.500, 1,500) is a thousand and five hundred,
// with the decimal reading as its alternative; a time written with a point where the words around it say
// time (las 13.30, 13.30 h) is its hour and its minutes, as 13:30 is. A scale word after digits multiplies
// them (2,5 millones); number words compose on the long scale (mil millones is 1e9, un billón 1e12), but
// never across punctuation (En 2020, mil personas holds 2020 and 1000), and words that do not form one
// number stay two (dieciséis cincuenta, a time, is 16 and 50). Every item has unit None.
#pragma once

#include <string_view>

#include "numguard/model.h"

namespace tavro::numguard {

class SpanishSourceReader final : public SourceNumberReader {
 public:
  constexpr SpanishSourceReader() = default;

  // read_numbers: the numbers and codes of `text` in token order ("numguard/lang/es_words.h"); an item's
  // text is its tokens joined with single spaces, lower case. Un/uno/una read only before a scale word
  // (un libro is no number) and "por ciento" adds nothing. Never fails.
  NumberReading read_numbers(std::string_view text) const override;
};

// The one shared Spanish source reader.
inline constexpr SpanishSourceReader kSpanishSourceReader{};

}  // namespace tavro::numguard
