// Spanish numbers written out as words, so that the Spanish reader reads them like any other words: amounts
// in dollars, percentages, decimals and plain counts.
//
//   spanish_number("21000");     // "veintiún mil"
//   spanish_number("1.000");     // "mil"          (a full stop or comma grouping thousands)
//   spanish_number("3,5");       // "tres punto cinco"
//   spanish_number("1.000,50");  // "mil punto cinco cero"  (both kinds: the last one is the decimal point)
//   spanish_number("$21");       // "veintiún dólares"
//   spanish_number("50%");       // "cincuenta por ciento"
//
// Pure functions over constant tables; never fail.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavro::speech {

// spanish_number: the Spanish words of `token`, a word of split_words that begins with "$" or an ASCII digit
// (or a run of digits), one space apart. A leading "$" makes it dollars ("un dólar" for exactly "$1", else
// the words shortened before a noun and "dólares"), a trailing "%" adds "por ciento"; the number is the
// longest run of digits, full stops and commas after the "$" without the separators it ends with, and the
// rest is its suffix, kept as written after the words. In the run:
//   - when both "." and "," occur, the earlier kind groups thousands (thousands_grouped) up to the last
//     separator, and that last one is of the other kind, the last one is the decimal point;
//   - else a separator that groups thousands is dropped ("1.000.000" is un millón);
//   - else the first separator is the decimal point and the digits after it are read one by one after
//     "punto" (other separators there are skipped).
// An integer too large for 64 bits loses its words but keeps the rest.
std::string spanish_number(std::string_view token);

// thousands_grouped: whether `separator` occurs in `run` and every piece after its first occurrence (between
// two of them, and after the last) is exactly 3 characters long; the piece before may have any length.
bool thousands_grouped(std::string_view run, char separator);

// spanish_cardinal: `value` in Spanish words ("ciento uno", "veintiún mil", "un millón quinientos mil"). No
// scale above millón: 10^9 is "mil millones", 10^12 "un millón millones".
std::string spanish_cardinal(std::uint64_t value);

// apocope: `words` shortened for use before a noun: a final "veintiuno" becomes "veintiún", any other final
// "uno" "un"; other words come back unchanged.
std::string apocope(std::string_view words);

}  // namespace tavro::speech
