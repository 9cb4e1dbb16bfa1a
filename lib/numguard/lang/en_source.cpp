#include "numguard/lang/en_source.h"

#include <algorithm>
#include <string>

#include "base/text.h"
#include "base/unicode.h"
#include "numguard/internal/chars.h"
#include "numguard/internal/decimal.h"
#include "numguard/internal/items.h"
#include "numguard/internal/passes.h"
#include "numguard/internal/word_table.h"
#include "numguard/lang/en_internal.h"
#include "numguard/lang/en_words.h"

namespace tavro::numguard {
namespace {

using internal::Chars;

// Words after a number that make a one-point decimal a quantity rather than a code (2.5 hours, 1.5 GB).
const internal::WordSet& quantity_words() {
  static const internal::WordSet set{
      "thousand", "trillion", "percent", "million", "billion", "second", "seconds", "minute", "minutes",
      "hour",     "hours",    "ms",      "gb",      "mb",      "%",      "k",       "m",      "x",
  };
  return set;
}

// Units after a number that make a one-point decimal an amount of something (18.5 km, 0.75 l).
const internal::WordSet& measure_words() {
  static const internal::WordSet set{
      "km",     "cm",    "mm",        "kg",    "g",      "mg",     "lb",         "lbs",        "oz",
      "l",      "ml",    "mi",        "ft",    "mph",    "kwh",    "kilometers", "kilometres", "meters",
      "metres", "miles", "kilograms", "grams", "liters", "litres", "feet",       "inches",     "degrees",
  };
  return set;
}

// An amount: the decimal ending at `e` follows a currency sign ($4.69, € 2.5) or comes before a unit, a
// currency word or a degree sign (18.5 km, 10.5 yuan, 18.5 °C). Codes are decimals that measure nothing.
bool is_amount(const Chars& c, std::size_t start, std::size_t e, const std::string& next) {
  const std::size_t sign = start > 0 && c[start - 1] == U' ' ? start - 1 : start;
  if (sign > 0 && internal::is_currency_sign(c[sign - 1])) return true;
  if (c.at(e) == U'\u00B0' || (c.at(e) == U' ' && c.at(e + 1) == U'\u00B0')) return true;
  return measure_words().contains(next) || internal::is_currency_word(next);
}

std::optional<double> suffix_multiplier(const std::string& suffix) {
  if (suffix == "st" || suffix == "nd" || suffix == "rd" || suffix == "th") return 1;
  if (suffix == "k") return 1e3;
  if (suffix == "m") return 1e6;
  if (suffix == "b") return 1e9;
  return std::nullopt;
}

enum class Context { None, Version, Release };

// What the (up to) twelve characters before a number end with, lower-cased and without trailing white space.
Context context_before(const Chars& c, std::size_t start) {
  const std::size_t from = start >= 12 ? start - 12 : 0;
  const std::u32string_view window = std::u32string_view(c.cps()).substr(from, start - from);
  char ascii[12];
  std::size_t n = 0;
  for (char32_t ch : window) {
    if (ch >= 0x80) {
      n = 13;
      break;
    }
    ascii[n++] = static_cast<char>(internal::ascii_lower(ch));
  }
  std::u32string slow;
  if (n == 13) slow = internal::lower_chars(window);
  const auto at = [&](std::size_t i) { return n == 13 ? slow[i] : static_cast<char32_t>(ascii[i]); };
  std::size_t end = n == 13 ? slow.size() : n;
  while (end > 0 && base::is_white_space(at(end - 1))) --end;
  const auto ends_with = [&](std::string_view word) {
    if (end < word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k) {
      if (at(end - word.size() + k) != static_cast<char32_t>(word[k])) return false;
    }
    return true;
  };
  if (ends_with("version")) return Context::Version;
  if (ends_with("release")) return Context::Release;
  return Context::None;
}

// Whether " and a half" follows at `e` (lower-cased), not continued by a letter. No character outside
// ASCII lower-cases to one of the phrase's letters, so those need no case mapping.
bool half_follows(const Chars& c, std::size_t e) {
  constexpr std::string_view kHalf = " and a half";
  if (e + kHalf.size() > c.size()) return false;
  for (std::size_t k = 0; k < kHalf.size(); ++k) {
    const char32_t ch = c[e + k];
    if (ch >= 0x80 || internal::ascii_lower(ch) != static_cast<char32_t>(kHalf[k])) return false;
  }
  if (e + kHalf.size() == c.size()) return true;
  const char32_t after = c[e + kHalf.size()];
  if (after < 0x80) return !base::is_ascii_letter(after);
  const std::u32string lowered = internal::lower_chars(std::u32string_view(&after, 1));
  return lowered.empty() || !base::is_ascii_letter(lowered[0]);
}

void digit_pass(const Chars& c, bool amounts_as_numbers, NumberReading& reading) {
  const std::size_t n = c.size();
  std::size_t p = 0;
  while (p < n) {
    if (!base::is_ascii_digit(c[p])) {
      ++p;
      continue;
    }
    // Digits glued to a word (A4, COVID19, mp3) or continuing a decimal (.5) start nothing; a lone v
    // before them marks a version.
    bool v = false;
    if (p > 0) {
      const char32_t a = c[p - 1];
      if (a == U'v' || a == U'V') v = p == 1 || !base::is_letter_or_digit(c[p - 2]);
      if ((base::is_letter_or_digit(a) && !v) || a == U'.') {
        ++p;
        continue;
      }
    }
    const std::size_t start = v ? p - 1 : p;

    // The whole part, with thousands commas (1,234,567 but not 1,23 or 1,2345).
    std::size_t e = p;
    while (e < n) {
      if (base::is_ascii_digit(c[e])) {
        ++e;
      } else if (c[e] == U',' && base::is_ascii_digit(c.at(e + 1)) && base::is_ascii_digit(c.at(e + 2)) &&
                 base::is_ascii_digit(c.at(e + 3)) && !base::is_ascii_digit(c.at(e + 4))) {
        ++e;
      } else {
        break;
      }
    }
    // Dotted groups: 3.14, 1.2.3, 2.x.
    std::size_t groups = 0;
    bool short_group = true;
    while (e + 1 < n && c[e] == U'.' && (base::is_ascii_digit(c[e + 1]) || c[e + 1] == U'x')) {
      std::size_t k = e + 1;
      while (k < n && (base::is_ascii_digit(c[k]) || c[k] == U'x')) ++k;
      short_group = k - (e + 1) < 3;
      e = k;
      ++groups;
    }
    const std::string_view token = c.bytes(p, e);

    std::size_t suffix_end = e;
    while (suffix_end < n && base::is_ascii_letter(c[suffix_end])) ++suffix_end;
    const std::string suffix = base::ascii_lower(c.bytes(e, suffix_end));

    const bool half = suffix.empty() && half_follows(c, e);
    const std::size_t h = half ? e + 11 : e;

    std::string next;
    if (c.at(h) == U' ') {
      std::size_t k = h + 1;
      while (k < n && (base::is_ascii_letter(c[k]) || c[k] == U'%')) ++k;
      next = base::ascii_lower(c.bytes(h + 1, k));
    }

    double multiplier = 1;
    std::size_t end = h;
    if (!suffix.empty()) {
      const std::optional<double> m = suffix_multiplier(suffix);
      if (!m) {  // 3am, 5kg, 10x
        p = suffix_end;
        continue;
      }
      multiplier = *m;
      end = suffix_end;
    } else if (c.at(e) == U'%') {
      end = e + 1;
    } else if (const std::optional<double> scale = english_scale(next)) {
      multiplier = *scale;
      end = h + 1 + next.size();
    } else if (next == "percent") {
      end = h + 8;
    }
    const std::string_view span = c.bytes(start, end);

    bool decimal_like = short_group && suffix.empty() && c.at(e) != U'%' && !quantity_words().contains(next) &&
                        !(amounts_as_numbers && is_amount(c, start, e, next));
    const Context before = context_before(c, start);
    bool code = false;
    if (before == Context::Version) {
      code = groups >= 1 || v;
    } else {
      if (before == Context::Release) decimal_like = true;
      code = v || groups >= 2 || (groups == 1 && decimal_like);
    }

    if (code) {
      reading.codes.emplace_back(v ? span : token);
    } else {
      std::string digits(token);
      std::erase(digits, ',');
      if (const std::optional<double> parsed = internal::parse_decimal(digits)) {
        NumberItem item = english_unit_item(multiplier * (*parsed + (half ? 0.5 : 0.0)), next);
        item.text = std::string(base::trim_white_space(span));
        internal::push_item(reading.numbers, std::move(item));
      }
    }
    p = std::max(p + 1, end);
  }
}

}  // namespace

NumberReading internal::english_reading(const Chars& chars, const EnglishTokens& tokens, bool amounts_as_numbers) {
  NumberReading reading;
  digit_pass(chars, amounts_as_numbers, reading);
  for (NumberItem& item : english_word_numbers(tokens)) reading.numbers.push_back(std::move(item));
  return reading;
}

NumberReading EnglishSourceReader::read_numbers(std::string_view text) const {
  const internal::ValidUtf8 valid(text);
  const Chars chars(valid.view());
  return internal::english_reading(chars, internal::EnglishTokens(chars, true), true);
}

}  // namespace tavro::numguard
