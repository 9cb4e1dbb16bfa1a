/*
 * Splits Spanish text into lower-case words and digit groups and looks words up in two constant
 * tables, one of values that add and one of scales that multiply. Each token also records whether
 * punctuation came before it, which is how readers know where a number must stop. The tables are
 * built on first use and do not change afterwards.
 */
#include "numguard/lang/es_words.h"

#include "base/text.h"
#include "base/unicode.h"
#include "numguard/internal/chars.h"
#include "numguard/internal/word_table.h"
#include "numguard/lang/es_internal.h"

namespace tavro::numguard {
namespace {

// Tokens keep their accents, so a spelling without the accent, such as veintiun, needs its own
// row. A scale word must stay out of this table: spanish_numbers asks here first and would add mil
// instead of multiplying by it.
const internal::WordTable<int>& number_words() {
  static const internal::WordTable<int> table{
      {"cero", 0},
      {"un", 1},
      {"uno", 1},
      {"una", 1},
      {"dos", 2},
      {"tres", 3},
      {"cuatro", 4},
      {"cinco", 5},
      {"seis", 6},
      {"siete", 7},
      {"ocho", 8},
      {"nueve", 9},
      {"diez", 10},
      {"once", 11},
      {"doce", 12},
      {"trece", 13},
      {"catorce", 14},
      {"quince", 15},
      {"dieciséis", 16},
      {"dieciseis", 16},
      {"diecisiete", 17},
      {"dieciocho", 18},
      {"diecinueve", 19},
      {"veinte", 20},
      {"veintiún", 21},
      {"veintiun", 21},
      {"veintiuno", 21},
      {"veintiuna", 21},
      {"veintidós", 22},
      {"veintidos", 22},
      {"veintitrés", 23},
      {"veintitres", 23},
      {"veinticuatro", 24},
      {"veinticinco", 25},
      {"veintiséis", 26},
      {"veintiseis", 26},
      {"veintisiete", 27},
      {"veintiocho", 28},
      {"veintinueve", 29},
      {"treinta", 30},
      {"cuarenta", 40},
      {"cincuenta", 50},
      {"sesenta", 60},
      {"setenta", 70},
      {"ochenta", 80},
      {"noventa", 90},
      {"cien", 100},
      {"ciento", 100},
      {"doscientos", 200},
      {"doscientas", 200},
      {"trescientos", 300},
      {"trescientas", 300},
      {"cuatrocientos", 400},
      {"cuatrocientas", 400},
      {"quinientos", 500},
      {"quinientas", 500},
      {"seiscientos", 600},
      {"seiscientas", 600},
      {"setecientos", 700},
      {"setecientas", 700},
      {"ochocientos", 800},
      {"ochocientas", 800},
      {"novecientos", 900},
      {"novecientas", 900},
  };
  return table;
}

// The values are doubles because 1e12 and 1e18 do not fit a 32-bit int; a double holds both
// exactly.
const internal::WordTable<double>& scale_words() {
  static const internal::WordTable<double> table{
      {"mil", 1e3},     {"millón", 1e6},  {"millon", 1e6},    {"millones", 1e6}, {"millardo", 1e9}, {"millardos", 1e9},
      {"billón", 1e12}, {"billon", 1e12}, {"billones", 1e12}, {"trillón", 1e18}, {"trillon", 1e18}, {"trillones", 1e18},
  };
  return table;
}

// U+00AA is the first alphabetic character after ASCII, so anything between is rejected without a
// Unicode lookup.
bool is_letter(char32_t c) { return base::is_ascii_letter(c) || (c >= 0xAA && base::is_alphabetic(c)); }

// is_punctuation: a character of a Unicode P* category; ASCII's are known without asking ICU.
bool is_punctuation(char32_t c) {
  if (c < 0x80) return std::u32string_view(U"!\"#%&'()*,-./:;?@[\\]_{}").find(c) != std::u32string_view::npos;
  return base::is_punctuation(c);
}

}  // namespace

std::vector<internal::SpanishToken> internal::spanish_token_list(std::string_view text) {
  const ValidUtf8 valid(text);
  const std::string lowered = base::to_lower(valid.view());
  const Chars chars(lowered);
  const std::size_t n = chars.size();
  const auto digit = [&](std::size_t k) { return k < n && base::is_ascii_digit(chars[k]); };
  std::vector<SpanishToken> tokens;
  tokens.reserve(n / 4 + 4);
  // Stays set across spaces and further marks until the next token takes it, then starts again at
  // false: in "uno, dos" the comma sets it, the space leaves it, and dos is flagged.
  bool punctuation = false;
  for (std::size_t p = 0; p < n;) {
    const char32_t c = chars[p];
    if (is_letter(c)) {
      std::size_t q = p;
      while (q < n && is_letter(chars[q])) ++q;
      tokens.push_back(SpanishToken{std::string(chars.bytes(p, q)), punctuation});
      punctuation = false;
      p = q;
    } else if (base::is_ascii_digit(c)) {
      std::size_t q = p;
      // Counts digits without separators. A point or comma is taken only with a digit right after
      // it, so the final point of "3,5." stays outside the token and is then seen as punctuation.
      std::size_t digits = 0;
      while (digit(q) || ((chars.at(q) == U'.' || chars.at(q) == U',') && digit(q + 1))) digits += digit(q++) ? 1 : 0;
      std::string token(chars.bytes(p, q));  // ASCII only
      // Joins a thousands group written with a space: "12 345" becomes 12345. It needs at most
      // three digits before the space and exactly three after it, so "1234 567" and "12 3456" stay
      // two tokens. It runs once per token, which leaves "1 234 567" as 1234 and 567.
      if (chars.at(q) == U' ' && digits <= 3 && digit(q + 1) && digit(q + 2) && digit(q + 3) && !digit(q + 4)) {
        token += chars.bytes(q + 1, q + 4);
        q += 4;
      }
      tokens.push_back(SpanishToken{std::move(token), punctuation});
      punctuation = false;
      p = q;
    } else {
      // A symbol that is not punctuation, such as the euro sign, ends a token but leaves the flag
      // alone, so in "5€ mil" the two tokens still count as joined.
      if (!base::is_white_space(c)) punctuation = punctuation || is_punctuation(c);
      ++p;
    }
  }
  return tokens;
}

std::optional<int> spanish_number_word(std::string_view token) {
  const int* v = number_words().find(token);
  // The test is on the pointer, so cero gives an optional holding 0, which callers can tell from
  // no match.
  return v ? std::optional<int>(*v) : std::nullopt;
}

std::optional<double> spanish_scale(std::string_view token) {
  const double* v = scale_words().find(token);
  return v ? std::optional<double>(*v) : std::nullopt;
}

}  // namespace tavro::numguard
