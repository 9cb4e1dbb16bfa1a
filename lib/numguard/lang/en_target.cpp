#include "numguard/lang/en_target.h"

#include "numguard/internal/chars.h"
#include "numguard/internal/decimal.h"
#include "numguard/internal/word_table.h"
#include "numguard/lang/en_internal.h"
#include "numguard/lang/en_source.h"
#include "numguard/lang/en_words.h"

namespace tavro::numguard {
namespace {

// Words that stand for a number in some uses: a translation that writes one of them may carry the
// source's number.
const internal::WordTable<int>& extra_words() {
  static const internal::WordTable<int> table{
      {"one", 1},        {"first", 1},        {"second", 2},      {"once", 1},        {"twice", 2},
      {"double", 2},     {"dozen", 12},       {"noon", 12},       {"midnight", 0},    {"fourteenth", 14},
      {"sixteenth", 16}, {"seventeenth", 17}, {"eighteenth", 18}, {"nineteenth", 19},
  };
  return table;
}

const internal::WordTable<int>& months() {
  static const internal::WordTable<int> table{
      {"january", 1}, {"february", 2}, {"march", 3},     {"april", 4},    {"may", 5},       {"june", 6},
      {"july", 7},    {"august", 8},   {"september", 9}, {"october", 10}, {"november", 11}, {"december", 12},
  };
  return table;
}

void append_code_values(std::string_view code, std::vector<double>& out) {
  std::size_t k = 0;
  while (k < code.size() && (code[k] == 'v' || code[k] == 'V')) ++k;
  const std::string_view rest = code.substr(k);
  if (const std::optional<double> whole = internal::parse_decimal(rest)) out.push_back(*whole);
  for (std::size_t from = 0;;) {
    const std::size_t dot = rest.find('.', from);
    const std::string_view piece = rest.substr(from, dot == std::string_view::npos ? rest.size() - from : dot - from);
    if (const std::optional<double> v = internal::parse_decimal(piece)) out.push_back(*v);
    if (dot == std::string_view::npos) break;
    from = dot + 1;
  }
}

}  // namespace

std::vector<double> english_numbers(std::string_view text) {
  const internal::ValidUtf8 valid(text);
  std::vector<double> out;
  const internal::Chars chars(valid.view());
  const internal::EnglishTokens tokens(chars, true);
  const NumberReading reading = internal::english_reading(chars, tokens, false);
  for (const NumberItem& item : reading.numbers) {
    out.push_back(item.value);
    out.insert(out.end(), item.alternatives.begin(), item.alternatives.end());
  }
  for (const std::string& code : reading.codes) append_code_values(code, out);

  const std::vector<std::string_view>& words = tokens.lower();
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view w = words[i];
    if (const int* v = extra_words().find(w)) {
      out.push_back(*v);
    } else if (const int* m = months().find(w)) {
      out.push_back(*m);
    } else if (const std::optional<int> o = english_ordinal(w)) {
      out.push_back(*o);
    } else if ((w == "a" || w == "an") && i + 1 < words.size()) {
      if (const std::optional<double> scale = english_scale(words[i + 1])) out.push_back(*scale);
    }
  }
  return out;
}

std::vector<double> EnglishTargetReader::read_values(std::string_view text) const { return english_numbers(text); }

}  // namespace tavro::numguard
