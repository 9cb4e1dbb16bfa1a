/*
 * Turns English number words into items with a value, a unit and alternatives. EnglishTokens
 * splits the text into two parallel lists; the word pass matches on the lower-cased one and copies
 * item text from the written one. At each position the pass tries the fixed half phrases, then a
 * year pair, then a compound summed word by word. That order matters, because the compound step
 * would cut the earlier forms into pieces. The tables are constant, and small functions give other
 * readers access to them.
 */
#include "numguard/lang/en_words.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "base/unicode.h"
#include "numguard/internal/chars.h"
#include "numguard/internal/decimal.h"
#include "numguard/internal/items.h"
#include "numguard/internal/word_table.h"
#include "numguard/lang/en_internal.h"

namespace tavro::numguard {
namespace {

// Zero is an entry, so callers must test whether a word was found and not whether its value is
// nonzero. All values are below 100; larger numbers come from scale words or year pairs.
const internal::WordTable<int>& number_words() {
  static const internal::WordTable<int> table{
      {"zero", 0},      {"one", 1},       {"two", 2},       {"three", 3},    {"four", 4},     {"five", 5},
      {"six", 6},       {"seven", 7},     {"eight", 8},     {"nine", 9},     {"ten", 10},     {"eleven", 11},
      {"twelve", 12},   {"thirteen", 13}, {"fourteen", 14}, {"fifteen", 15}, {"sixteen", 16}, {"seventeen", 17},
      {"eighteen", 18}, {"nineteen", 19}, {"twenty", 20},   {"thirty", 30},  {"forty", 40},   {"fifty", 50},
      {"sixty", 60},    {"seventy", 70},  {"eighty", 80},   {"ninety", 90},
  };
  return table;
}

const internal::WordTable<int>& ordinal_words() {
  static const internal::WordTable<int> table{
      {"third", 3},       {"fourth", 4},     {"fifth", 5},      {"sixth", 6},      {"seventh", 7},
      {"eighth", 8},      {"ninth", 9},      {"tenth", 10},     {"eleventh", 11},  {"twelfth", 12},
      {"thirteenth", 13}, {"fifteenth", 15}, {"twentieth", 20}, {"thirtieth", 30},
  };
  return table;
}

// These words only extend a number before them (nineteen eighties); the word pass starts no number
// at one.
const internal::WordTable<int>& decade_words() {
  static const internal::WordTable<int> table{
      {"twenties", 20}, {"thirties", 30},  {"forties", 40},  {"fifties", 50},
      {"sixties", 60},  {"seventies", 70}, {"eighties", 80}, {"nineties", 90},
  };
  return table;
}

const internal::WordTable<double>& scale_words() {
  static const internal::WordTable<double> table{
      {"hundred", 1e2}, {"thousand", 1e3}, {"million", 1e6}, {"billion", 1e9}, {"trillion", 1e12}};
  return table;
}

struct TimeUnit {
  NumberUnit unit;
  double factor;  // the alternative's factor; 0: no alternative
};

// Lookup is by exact lower-case word, so singular and plural each need an entry. Day and week have
// none, which is why "half a day" gives no item.
const internal::WordTable<TimeUnit>& time_units() {
  static const internal::WordTable<TimeUnit> table{
      {"second", {NumberUnit::Second, 0}},     {"seconds", {NumberUnit::Second, 0}},
      {"minute", {NumberUnit::Minute, 60}},    {"minutes", {NumberUnit::Minute, 60}},
      {"hour", {NumberUnit::Hour, 60}},        {"hours", {NumberUnit::Hour, 60}},
      {"year", {NumberUnit::Year, 0}},         {"years", {NumberUnit::Year, 0}},
      {"decade", {NumberUnit::Decade, 10}},    {"decades", {NumberUnit::Decade, 10}},
      {"century", {NumberUnit::Century, 100}}, {"centuries", {NumberUnit::Century, 100}},
  };
  return table;
}

// Nouns that make a year-shaped pair a count when its first word is below nineteen (fifteen twenty people).
const internal::WordSet& count_nouns() {
  static const internal::WordSet set{
      "day",       "days",      "week",    "weeks",      "month", "months", "people", "persons", "times",  "percent",
      "items",     "dollars",   "euros",   "pounds",     "yen",   "pages",  "slides", "steps",   "points", "users",
      "customers", "employees", "members", "kilometers", "miles", "meters", "km",     "kg",
  };
  return set;
}

// One of these right before a first word below nineteen lets a two-word pair count as a year: "in
// fifteen twenty" is 1520, a bare "fifteen twenty" is 15 and 20.
const internal::WordSet& year_context_words() {
  static const internal::WordSet set{"in", "of", "from", "till", "year", "since", "until", "circa", "around"};
  return set;
}

using Words = std::vector<std::string_view>;

// An index past the end gives nullopt, so callers may look one or two words ahead without a bounds
// check of their own.
std::optional<int> number_word(const Words& w, std::size_t at) {
  if (at >= w.size()) return std::nullopt;
  const int* v = number_words().find(w[at]);
  return v ? std::optional<int>(*v) : std::nullopt;
}

// An ordinal that ends a compound after a ten (twenty third). First and second end one too (twenty-first),
// though alone they are no number of the source: "the first" and "a second" are rarely counts.
std::optional<int> compound_ordinal(std::string_view word) {
  if (word == "first") return 1;
  if (word == "second") return 2;
  const int* o = ordinal_words().find(word);
  return o ? std::optional<int>(*o) : std::nullopt;
}

bool word_is(const Words& w, std::size_t at, std::string_view word) { return at < w.size() && w[at] == word; }

std::string joined(const std::vector<std::string_view>& t, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t k = from; k < to; ++k) {
    if (k > from) out += ' ';
    out += t[k];
  }
  return out;
}

// A year-shaped pair after a first word of eleven to twenty: how many words it takes and the year's last
// two digits.
struct YearPair {
  std::size_t words;
  int last;
};

// Only looks at the shape; reads_as_year decides whether it is a year. For nineteen eighty four
// the result is 3 words and 84, for nineteen oh five 3 words and 5. A second word below ten gives
// no pair, so twenty five is left to become 25.
std::optional<YearPair> year_pair(const Words& w, std::size_t i) {
  if (const std::optional<int> b = number_word(w, i + 1)) {
    if (*b >= 10 && *b < 20) return YearPair{2, *b};
    if (*b >= 20 && *b < 100) {
      const std::optional<int> u = number_word(w, i + 2);
      if (u && *u >= 1 && *u < 10) return YearPair{3, *b + *u};
      return YearPair{2, *b};
    }
    return std::nullopt;
  }
  if (word_is(w, i + 1, "oh")) {
    const std::optional<int> u = number_word(w, i + 2);
    if (u && *u >= 1 && *u < 10) return YearPair{3, *u};
  }
  return std::nullopt;
}

// A first word of nineteen or twenty is a year unless a scale word follows. Eleven to eighteen are
// held to more, since such pairs are often clock times or counts: no unit or count noun may
// follow, and the pair must be late and either stand after a context word or have three words
// without "oh". So seventeen seventy six is 1776, but eleven fifteen stays 11 and 15.
bool reads_as_year(const Words& w, std::size_t i, int first, const YearPair& pair) {
  const bool strict = first < 19;
  const bool late = first > 12 || pair.last >= 60;
  if (i + pair.words < w.size()) {
    const std::string_view after = w[i + pair.words];
    if (scale_words().contains(after)) return false;
    if (time_units().contains(after) || count_nouns().contains(after)) return !strict;
  }
  if (!strict) return true;
  if (i > 0 && year_context_words().contains(w[i - 1]) && late) return true;
  return pair.words == 3 && w[i + 1] != "oh" && late;
}

}  // namespace

namespace internal {

// Runs of ASCII letters become words; any other character that is not skipped is a token of its
// own, so 42 gives "4" and "2". Both lists get one entry per token, and an index into one must
// stay valid for the other.
EnglishTokens::EnglishTokens(const Chars& chars, bool dashes_as_spaces) : lowered_(chars.text()) {
  written_.reserve(chars.size() / 3 + 4);
  lower_.reserve(chars.size() / 3 + 4);
  std::size_t word_start = 0;
  bool in_word = false;
  // Closes the open word, if there is one, at character `at`. It has to run before a separator is
  // pushed, or the tokens would be out of text order.
  const auto end_word = [&](std::size_t at) {
    if (in_word) {
      written_.push_back(chars.bytes(word_start, at));
      lower_.push_back(lowered_.slice(chars.offset(word_start), chars.offset(at)));
    }
    in_word = false;
  };
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i];
    if (base::is_ascii_letter(c)) {
      if (!in_word) word_start = i;
      in_word = true;
      continue;
    }
    end_word(i);
    if (base::is_white_space(c) || (dashes_as_spaces && c == U'-')) continue;
    written_.push_back(chars.bytes(i, i + 1));
    lower_.push_back(lowered_.slice(chars.offset(i), chars.offset(i + 1)));
  }
  // A word that runs to the end of the text has no separator to close it.
  end_word(chars.size());
}

}  // namespace internal

NumberItem english_unit_item(double value, std::string_view word) {
  NumberItem item;
  item.value = value;
  if (const TimeUnit* unit = time_units().find(word)) {
    item.unit = unit->unit;
    if (unit->factor != 0) item.alternatives.push_back(value * unit->factor);
  }
  return item;
}

// "One and a half" also counts as lone here, because only "point" and scale words are looked for;
// the word pass tests for that phrase itself.
bool lone_one(const std::vector<std::string_view>& words, std::size_t at) {
  if (at >= words.size() || (words[at] != "one" && words[at] != "second")) return false;
  // Returning here keeps the reads of the next word below in range.
  if (at + 1 == words.size()) return true;
  // "one point five" is a decimal, however rarely a lone one is a number.
  if (words[at + 1] == "point" && at + 2 < words.size() && number_words().contains(words[at + 2])) return false;
  return !scale_words().contains(words[at + 1]);
}

std::optional<double> english_scale(std::string_view word) {
  const double* v = scale_words().find(word);
  return v ? std::optional<double>(*v) : std::nullopt;
}

std::optional<int> english_ordinal(std::string_view word) {
  const int* v = ordinal_words().find(word);
  return v ? std::optional<int>(*v) : std::nullopt;
}

// Walks the tokens once from left to right. Each round either adds an item and jumps past the
// words it used, or steps over one token that starts no number.
std::vector<NumberItem> internal::english_word_numbers(const EnglishTokens& tokens) {
  const std::vector<std::string_view>& t = tokens.written();
  const std::vector<std::string_view>& w = tokens.lower();
  const std::size_t n = w.size();
  std::vector<NumberItem> items;

  for (std::size_t i = 0; i < n;) {
    // Tokens left from i on; the phrase tests compare against it before they index ahead.
    const std::size_t r = n - i;
    // a/an/one hour and a half; half a century.
    if ((w[i] == "a" || w[i] == "an" || w[i] == "one") && r >= 5 && time_units().contains(w[i + 1]) &&
        w[i + 2] == "and" && w[i + 3] == "a" && w[i + 4] == "half") {
      NumberItem item = english_unit_item(1.5, w[i + 1]);
      item.text = joined(t, i, i + 5);
      internal::push_item(items, std::move(item));
      i += 5;
      continue;
    }
    // Half is no number word, so this phrase must be matched before the number test below skips
    // it.
    if (w[i] == "half" && r >= 3 && (w[i + 1] == "a" || w[i + 1] == "an") && time_units().contains(w[i + 2])) {
      NumberItem item = english_unit_item(0.5, w[i + 2]);
      item.text = joined(t, i, i + 3);
      internal::push_item(items, std::move(item));
      i += 3;
      continue;
    }
    const bool one_and_a_half = w[i] == "one" && r >= 4 && w[i + 1] == "and" && w[i + 2] == "a" && w[i + 3] == "half";
    const std::optional<int> first = number_word(w, i);
    if (!first || (lone_one(w, i) && !one_and_a_half)) {
      ++i;
      continue;
    }

    // Must come before the compound loop, which would read nineteen eighty four as 19 and 84 and
    // not as 19 * 100 + 84.
    if (*first >= 11 && *first <= 20) {
      if (const std::optional<YearPair> pair = year_pair(w, i); pair && reads_as_year(w, i, *first, *pair)) {
        internal::push_item(items, NumberItem{std::string(t[i]), {}, *first * 100.0 + pair->last, NumberUnit::None});
        i += pair->words;
        continue;
      }
    }

    // `cur` sums the words since the last scale word above hundred, and `total` holds what those
    // scales have closed. Two thousand and five moves 2 into total as 2000, then leaves 5 in cur.
    double cur = 0;
    double total = 0;
    std::vector<double> alternatives;
    std::size_t j = i;
    // The loop would stop at a lone one, so its value is set here; "and a half" is added after the
    // loop.
    if (one_and_a_half) {
      cur = 1;
      j = i + 1;
    }
    while (j < n) {
      const std::string_view word = w[j];
      const bool next_is_number = number_word(w, j + 1).has_value();
      if (const std::optional<int> v = number_word(w, j)) {
        if (lone_one(w, j) && cur == 0 && total == 0) break;
        const double m = std::fmod(cur, 100);
        const double d = std::fmod(m, 10);
        // A word joins after a full hundred or at the start, and a unit also joins after a ten
        // from twenty up. One hundred twenty five goes 100, 120, 125, while thirty fifteen and ten
        // five split in two. As cur starts at 0, the first word always joins, so j moves past i
        // and the outer loop cannot stall.
        if (m == 0 || (d == 0 && m >= 20 && *v < 10)) {
          cur += *v;
          ++j;
          continue;
        }
        break;
      }
      if (const std::optional<int> o = compound_ordinal(word)) {
        if (cur != 0 && std::fmod(cur, 10) == 0) {
          // "a twenty-second delay" is twenty seconds: the count stays a reading of its own.
          if (word == "second") alternatives.push_back(cur + total);
          cur += *o;
          ++j;
          continue;
        }
        break;
      }
      // A decade ends the number whether or not it is taken in. Nineteen eighties is 19 * 100 +
      // 80.
      if (const int* y = decade_words().find(word)) {
        if (cur > 10 && cur < 100) {
          cur = cur * 100 + *y;
          ++j;
        }
        break;
      }
      if (const double* scale = scale_words().find(word)) {
        // With nothing to multiply, the scale word ends the number.
        if (cur == 0) break;
        if (word == "hundred") {
          // Hundred stays in cur so that a later scale can still multiply it: two hundred thousand
          // goes 2, 200, 200000.
          cur *= *scale;
        } else if (total < *scale) {
          // A larger scale takes in the whole number before it: one thousand two hundred five point five
          // million is 1,205,500,000.
          total = (total + cur) * *scale;
          cur = 0;
        } else {
          // A smaller scale applies only to the words since the last one: in one million two
          // hundred thousand, 200 * 1000 is added to 1000000.
          total += cur * *scale;
          cur = 0;
        }
        ++j;
        continue;
      }
      // "And" is crossed only before a number word, which leaves "and a half" for the step after
      // the loop.
      if (word == "and" && next_is_number && (cur != 0 || total != 0)) {
        ++j;
        continue;
      }
      if (word == "point" && next_is_number) {
        std::string digits;
        std::size_t k = j + 1;
        for (std::optional<int> v = number_word(w, k); v && *v < 10; v = number_word(w, ++k)) {
          digits += static_cast<char>('0' + *v);
        }
        if (!digits.empty()) {
          // The decimal is parsed from text, not summed from fractions, so three point one four
          // equals the literal 3.14. If cur already has a fraction, the text has two points and
          // does not parse: cur is kept and the digits are passed over.
          if (const std::optional<double> parsed =
                  internal::parse_decimal(internal::shortest_decimal(cur) + "." + digits)) {
            cur = *parsed;
          }
        }
        j = k;
        continue;
      }
      break;
    }

    double value = cur + total;
    // The half may take one scale word after it: two and a half million is 2.5 * 1000000. After a
    // thousand or more, total is not 0 and the phrase is left alone.
    if (total == 0 && word_is(w, j, "and") && word_is(w, j + 1, "a") && word_is(w, j + 2, "half")) {
      value += 0.5;
      j += 3;
      if (j < n) {
        if (const double* scale = scale_words().find(w[j])) {
          value *= *scale;
          ++j;
        }
      }
    }
    // The unit word is only looked at, not consumed; the next round steps over it. At the end of
    // the text an empty word gives unit None.
    NumberItem item = english_unit_item(value, j < n ? std::string_view(w[j]) : std::string_view());
    // A compound keeps just its first word as text, unlike the half phrases above, which keep the
    // whole phrase.
    item.text = t[i];
    item.alternatives.insert(item.alternatives.end(), alternatives.begin(), alternatives.end());
    internal::push_item(items, std::move(item));
    i = j;
  }
  return items;
}

}  // namespace tavro::numguard
