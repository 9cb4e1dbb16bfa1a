#include "numguard/lang/es_source.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "numguard/internal/decimal.h"
#include "numguard/internal/items.h"
#include "numguard/lang/es_internal.h"
#include "numguard/lang/es_words.h"

namespace tavro::numguard {
namespace {

bool starts_with_digit(std::string_view t) { return !t.empty() && t[0] >= '0' && t[0] <= '9'; }

bool is_version_word(std::string_view t) { return t == "version" || t == "release" || t == "versión"; }

// A dotted number whose groups after the first are not all thousands groups (1.2.3, 10.0.19045). A decimal
// comma ends the groups: 1.234.567,89 is an amount.
bool dotted_code(std::string_view t) {
  t = t.substr(0, t.find(','));
  std::size_t pieces = 1;
  bool odd_group = false;
  std::size_t from = t.find('.') + 1;
  for (;;) {
    ++pieces;
    const std::size_t dot = t.find('.', from);
    const std::size_t length = (dot == std::string_view::npos ? t.size() : dot) - from;
    odd_group = odd_group || length != 3;
    if (dot == std::string_view::npos) break;
    from = dot + 1;
  }
  return pieces >= 3 && odd_group;
}

std::string digits_only(std::string_view t) {
  std::string out;
  for (char c : t) {
    if (c >= '0' && c <= '9') out.push_back(c);
  }
  return out;
}

// The values of a digit token: the thousands reading first; with one separator before exactly three
// digits also the decimal reading (1.234 gives 1234 and 1.234); otherwise the decimal reading alone. The
// last separator before three digits is a thousands one when the same sign comes before it (1.234.567),
// and the decimal sign when only the other does (1.234,567 and 1,234.567 are 1234.567).
std::vector<double> digit_values(std::string_view t) {
  const double a = internal::digit_run_value(digits_only(t));
  const std::size_t last = t.find_last_of(".,");
  if (last == std::string_view::npos) return {a};
  const std::string_view after = t.substr(last + 1);
  const std::optional<double> decimal =
      internal::parse_decimal(digits_only(t.substr(0, last)) + "." + std::string(after));
  const double b = decimal ? *decimal : a;
  if (after.size() == 3) {
    const std::string_view before = t.substr(0, last);
    if (before.find_first_of(".,") == std::string_view::npos) return {a, b};
    return before.find(t[last]) == std::string_view::npos ? std::vector<double>{b} : std::vector<double>{a};
  }
  return {b};
}

// Whether a number word of value `v` continues a number whose words so far sum to `cur` (since the last
// scale word): a first word, any word after hundreds (doscientos cincuenta), a unit after a ten (treinta y
// dos, veinte tres). Other words start a number of their own: dieciséis cincuenta is 16 and 50, a time.
bool word_continues(double cur, int v) {
  if (cur == 0) return true;
  if (v >= 100) return false;
  const double m = std::fmod(cur, 100);
  return m == 0 || (std::fmod(m, 10) == 0 && m >= 20 && v < 10);
}

bool all_digits(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// A time of day written with a point: an hour up to 23, a point and two digits of minutes up to 59
// (13.30, 9.05), read where the words around it say time: "las 13.30", "la 1.30", "13.30 h" or "horas".
// Its hour and minutes are two numbers, as in 13:30.
bool dotted_time(const std::vector<internal::SpanishToken>& tokens, std::size_t i) {
  const std::string_view t = tokens[i].text;
  const std::size_t dot = t.find('.');
  if (dot == std::string_view::npos || dot > 2 || t.size() != dot + 3) return false;
  const std::string_view hour = t.substr(0, dot);
  const std::string_view minutes = t.substr(dot + 1);
  if (!all_digits(hour) || !all_digits(minutes) || internal::digit_run_value(hour) > 23 ||
      internal::digit_run_value(minutes) > 59) {
    return false;
  }
  const std::string_view prev = i > 0 ? std::string_view(tokens[i - 1].text) : std::string_view();
  const std::string_view next = i + 1 < tokens.size() ? std::string_view(tokens[i + 1].text) : std::string_view();
  return prev == "las" || prev == "la" || next == "h" || next == "hs" || next == "hrs" || next == "horas";
}

std::string joined(const std::vector<internal::SpanishToken>& tokens, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t k = from; k < to; ++k) {
    if (k > from) out += ' ';
    out += tokens[k].text;
  }
  return out;
}

}  // namespace

NumberReading SpanishSourceReader::read_numbers(std::string_view text) const {
  const std::vector<internal::SpanishToken> t = internal::spanish_token_list(text);
  const std::size_t n = t.size();
  // Look-ahead within the token list and within the number: nothing continues across punctuation.
  const auto joins = [&](std::size_t k) { return k < n && !t[k].after_punctuation; };
  const auto scale_at = [&](std::size_t k) { return joins(k) ? spanish_scale(t[k].text) : std::nullopt; };
  const auto word_at = [&](std::size_t k) { return joins(k) ? spanish_number_word(t[k].text) : std::nullopt; };
  NumberReading reading;
  for (std::size_t i = 0; i < n;) {
    const std::string& token = t[i].text;
    const std::string_view prev = i > 0 ? std::string_view(t[i - 1].text) : std::string_view();
    const bool digit = starts_with_digit(token);
    if (digit && token.find('.') != std::string::npos) {
      if (prev == "v") {
        reading.codes.push_back("v" + token);
        ++i;
        continue;
      }
      if (is_version_word(prev) || dotted_code(token)) {
        reading.codes.push_back(token);
        ++i;
        continue;
      }
    }

    if (digit && dotted_time(t, i)) {
      const std::size_t dot = token.find('.');
      for (std::string part : {token.substr(0, dot), token.substr(dot + 1)}) {
        const double value = internal::digit_run_value(part);
        internal::push_item(reading.numbers, NumberItem{std::move(part), {}, value, NumberUnit::None});
      }
      ++i;
      continue;
    }

    std::vector<double> values;
    std::size_t start = i;
    std::size_t j = i + 1;
    if (digit) {
      values = digit_values(token);
      if (const std::optional<double> scale = scale_at(j)) {
        for (double& v : values) v *= *scale;
        ++j;
      }
    } else {
      const std::optional<int> word = spanish_number_word(token);
      const bool article = (token == "un" || token == "uno" || token == "una") && !scale_at(i + 1);
      if (!(word && !article && !(token == "ciento" && prev == "por")) && token != "mil") {
        ++i;
        continue;
      }
      double cur = 0;
      double total = 0;
      for (j = i; j < n && (j == i || joins(j));) {
        if (const std::optional<double> scale = spanish_scale(t[j].text)) {
          if (*scale >= 1e6) {
            const double sum = total + cur;
            total = (sum == 0 ? 1 : sum) * *scale;
          } else {
            total += (cur == 0 ? 1 : cur) * *scale;
          }
          cur = 0;
          ++j;
        } else if (const std::optional<int> v = spanish_number_word(t[j].text); v && word_continues(cur, *v)) {
          cur += *v;
          ++j;
        } else if (t[j].text == "y" && word_at(j + 1) && *word_at(j + 1) < 10 && cur != 0 &&
                   word_continues(cur, *word_at(j + 1))) {
          ++j;
        } else {
          break;
        }
      }
      values = {cur + total};
    }
    NumberItem item{joined(t, start, j), {}, values.front(), NumberUnit::None};
    item.alternatives.assign(values.begin() + 1, values.end());
    internal::push_item(reading.numbers, std::move(item));
    i = std::max(i + 1, j);
  }
  return reading;
}

}  // namespace tavro::numguard
