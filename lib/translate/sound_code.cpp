/*
 * Reduces text to at most four digits by walking its code points, lower-casing each and writing a
 * digit only when it differs from the code before it.
 */
#include "translate/sound_code.h"

#include "base/text.h"
#include "base/unicode.h"

namespace tavro::translate {
namespace {

// The digit of a coded letter, 'h' for the letters that keep the previous code, 0 for everything else.
char code_of(char32_t cp) {
  switch (cp) {
    case 'b': case 'f': case 'p': case 'v': return '1';
    case 'c': case 'g': case 'j': case 'k': case 'q': case 's': case 'x': case 'z': return '2';
    case 'd': case 't': return '3';
    case 'l': return '4';
    case 'm': case 'n': return '5';
    case 'r': return '6';
    case 'h': case 'w': return 'h';
    default: return 0;
  }
}

}  // namespace

std::string sound_code(std::string_view text) {
  std::string code;
  char previous = 0;
  std::string lowered;
  for (std::size_t at = 0; at < text.size() && code.size() < 4;) {
    const base::CodePoint c = base::next_code_point(text, at);
    at += c.size;
    lowered.clear();
    base::append_lower(lowered, c.value);
    // One character may lower-case to several code points, so each is coded in turn and the limit
    // of four is tested here as well.
    for (std::size_t i = 0; i < lowered.size() && code.size() < 4;) {
      const base::CodePoint l = base::next_code_point(lowered, i);
      i += l.size;
      const char digit = code_of(l.value);
      // Skips the update of `previous`, so "sc" and "shc" both give "2".
      if (digit == 'h') continue;
      if (digit != 0 && digit != previous) code.push_back(digit);
      // Zero is stored too, so a vowel separates equal codes: "nn" gives "5" but "nan" gives "55".
      previous = digit;
    }
  }
  return code;
}

}  // namespace tavro::translate
