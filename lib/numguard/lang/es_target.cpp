/*
 * Turns a Spanish text into a flat list of candidate values, giving several for one number rather
 * than choosing between readings. The tokens come from the shared tokenizer; the main loop starts
 * a run at each number or scale word, extends it while no punctuation intervenes, and appends the
 * single words, the composed value and any half or quarter. A second pass over the same tokens
 * adds the pairs and half hours, so those values come last.
 */
#include "numguard/lang/es_target.h"

#include <algorithm>
#include <optional>
#include <string>

#include "numguard/internal/decimal.h"
#include "numguard/internal/word_table.h"
#include "numguard/lang/es_internal.h"
#include "numguard/lang/es_words.h"

namespace tavro::numguard {
namespace {

// These words are reported by themselves and never enter a sum or product: "una docena" gives 1, 1
// and 12. The caller tests the pointer from the lookup and not the value, so medianoche is
// reported as 0.
const internal::WordTable<int>& month_and_extra_words() {
  static const internal::WordTable<int> table{
      {"enero", 1},      {"febrero", 2}, {"marzo", 3},      {"abril", 4},     {"mayo", 5},      {"junio", 6},
      {"julio", 7},      {"agosto", 8},  {"septiembre", 9}, {"setiembre", 9}, {"octubre", 10},  {"noviembre", 11},
      {"diciembre", 12}, {"primero", 1}, {"primera", 1},    {"docena", 12},   {"mediodía", 12}, {"medianoche", 0},
  };
  return table;
}

// Words that may stand between a number and its "y media" or "y cuarto".
const internal::WordSet& unit_words() {
  static const internal::WordSet set{
      "hora",    "horas",   "año",      "años",   "día",     "días", "mes",   "meses", "minuto",
      "minutos", "segundo", "segundos", "semana", "semanas", "kilo", "kilos", "litro", "litros",
  };
  return set;
}

bool starts_with_digit(std::string_view t) { return !t.empty() && t[0] >= '0' && t[0] <= '9'; }

std::string digits_only(std::string_view t) {
  std::string out;
  for (char c : t) {
    if (c >= '0' && c <= '9') out.push_back(c);
  }
  return out;
}

}  // namespace

std::vector<double> spanish_numbers(std::string_view text) {
  const std::vector<internal::SpanishToken> t = internal::spanish_token_list(text);
  const std::size_t n = t.size();
  const auto is = [&](std::size_t k, std::string_view word) { return k < n && t[k].text == word; };
  // Whether token k continues a number: it exists and no punctuation stands before it.
  const auto joins = [&](std::size_t k) { return k < n && !t[k].after_punctuation; };
  // After y only a value below ten continues the number: treinta y dos is 32, but treinta y diez
  // ends at 30 and diez starts a run of its own.
  const auto small_word_at = [&](std::size_t k) {
    const std::optional<int> v = joins(k) ? spanish_number_word(t[k].text) : std::nullopt;
    return v && *v < 10;
  };
  std::vector<double> out;
  for (std::size_t i = 0; i < n;) {
    const std::string& token = t[i].text;
    if (const int* v = month_and_extra_words().find(token)) out.push_back(*v);

    const bool digit_mode = starts_with_digit(token);
    std::vector<double> values;
    std::size_t j = i;
    if (digit_mode) {
      // Both readings: the separators as thousands points and the last one as the decimal point.
      if (const std::optional<double> a = internal::parse_decimal(digits_only(token))) values.push_back(*a);
      const std::size_t last = token.find_last_of(".,");
      if (last != std::string::npos) {
        // For 1.234.567 this builds "1234" + "." + "567", so the readings are 1234567 and
        // 1234.567.
        const std::string decimal = digits_only(std::string_view(token).substr(0, last)) + "." + token.substr(last + 1);
        if (const std::optional<double> b = internal::parse_decimal(decimal)) values.push_back(*b);
      }
      j = i + 1;
    } else if (spanish_number_word(token) || spanish_scale(token)) {
      // The 0 is a placeholder that is not reported itself, but it lets the code for halves add a
      // bare 0.5: "tres y media" gives 3, 3, 0.5, 3.5 and 30.
      values = {0};
    } else {
      ++i;
      continue;
    }

    double cur = 0;
    double total = 0;
    bool seen_word = false;
    double scale = 1;
    // The first token is exempt from the punctuation test, since a mark before it only ends the
    // previous number.
    while (j < n && (j == i || joins(j))) {
      const std::string& w = t[j].text;
      if (const std::optional<int> v = spanish_number_word(w)) {
        out.push_back(*v);
        cur += *v;
        seen_word = true;
        ++j;
      } else if (w == "y" && small_word_at(j + 1)) {
        ++j;
      } else if (const std::optional<double> s = spanish_scale(w)) {
        scale = *s;
        if (digit_mode && !seen_word) {
          for (double& v : values) v *= *s;
        } else if (*s >= 1e6) {
          const double sum = total + cur;
          total = (sum == 0 ? 1 : sum) * *s;
          cur = 0;
        } else {
          // A smaller scale multiplies just the words since the last scale and adds the result: in
          // "un millón dos mil", cur is 2, so total grows from 1000000 to 1002000. With no word
          // before it, mil counts as one thousand.
          total += (cur == 0 ? 1 : cur) * *s;
          cur = 0;
        }
        ++j;
      } else {
        break;
      }
    }

    double z = 0;
    if (digit_mode && !seen_word) {
      out.insert(out.end(), values.begin(), values.end());
      z = values.empty() ? 0 : values.front();
    } else {
      for (double v : values) {
        if (v != 0) out.push_back(v);
      }
      z = cur + total;
      // The sum is appended even when it equals the single word already in the list, hence 25
      // twice for veinticinco.
      out.push_back(z);
    }

    std::size_t k = j;
    if (k < n && unit_words().contains(t[k].text)) ++k;
    if (is(k, "y") && k + 1 < n) {
      if (t[k + 1].text == "cuarto") {
        out.push_back(15);
      } else if (t[k + 1].text == "media" || t[k + 1].text == "medio") {
        // The half belongs to the last scale word: "2 millones y medio" adds 0.5 * 1e6 and gives
        // 2500000. Without a scale it is 0.5, and the 30 below covers the half hour in minutes.
        const double h = 0.5 * (scale > 1 ? scale : 1);
        for (double v : values) out.push_back(v + h);
        out.push_back(h + z);
        out.push_back(30);
      }
    }
    // The next run starts at j, not at k: a unit word and "y media" are visited again, but start
    // no run.
    i = std::max(i + 1, j);
  }

  for (std::size_t k = 0; k < n; ++k) {
    if (t[k].text == "par" && k > 0 && t[k - 1].text == "un") out.push_back(2);
    if ((t[k].text == "media" || t[k].text == "medio") && is(k + 1, "hora")) {
      out.push_back(0.5);
      out.push_back(30);
    }
  }
  return out;
}

std::vector<double> SpanishTargetReader::read_values(std::string_view text) const { return spanish_numbers(text); }

}  // namespace tavro::numguard
