/*
 * Goes through the words from left to right, trying each first as a decimal and then, if that is
 * refused, as a whole number. For a whole number, korean_number_word reads the value with
 * korean_number_read, judges the text behind it and writes the digits with korean_number_text. The
 * readers count in characters, and Chars turns those counts back into byte offsets for copying the
 * rest of the word. Context comes from the input words, not from the rewritten ones, and nothing
 * is kept between calls.
 */
#include "asr/korean_numbers.h"

#include <algorithm>
#include <limits>

#include "asr/recognizer.h"
#include "base/korean_numerals.h"
#include "base/text.h"
#include "base/unicode.h"

namespace tavro::asr {
namespace {

// Needs its own exception: «천만» reads as a number with a small unit and 에 is a particle start, so
// the tail rule alone would accept it.
constexpr std::string_view kNotAtAll = "천만에";
constexpr std::array<std::string_view, 3> kVersionWords = {"v", "version", "버전"};
// Larger than any unit, so the first unit of a group and the first myriad pass the falling-order
// checks.
constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();

// A text's characters with the byte offset of each (and of the end), so that the text around a number is
// copied byte for byte.
struct Chars {
  std::u32string cps;
  std::vector<std::size_t> offsets;  // offsets[i]: where character i begins; offsets[size]: the text's size

  explicit Chars(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
      const auto cp = base::next_code_point(text, at);
      cps.push_back(cp.value);
      offsets.push_back(at);
      at += cp.size;
    }
    // The extra entry keeps offsets[consumed] valid when a number takes the whole text; the rest
    // is then empty.
    offsets.push_back(text.size());
  }
  std::size_t size() const { return cps.size(); }
};

std::optional<std::uint64_t> small_unit_value(char32_t c) {
  const std::uint64_t unit = base::sino_korean_unit(c);
  // A character that is no unit gives 0, which is refused here and, being below the myriad limit,
  // in myriad_value too.
  if (unit == 0 || unit >= base::kSinoKoreanMyriad) return std::nullopt;
  return unit;
}

std::optional<std::uint64_t> myriad_value(char32_t c) {
  const std::uint64_t unit = base::sino_korean_unit(c);
  if (unit < base::kSinoKoreanMyriad) return std::nullopt;
  return unit;
}

template <std::size_t N>
bool begins_with_any(std::string_view text, const std::array<std::string_view, N>& starts) {
  return std::any_of(starts.begin(), starts.end(), [text](std::string_view s) { return text.starts_with(s); });
}

bool is_version_word(std::string_view word) {
  const std::string lowered = base::ascii_lower(trim_non_alphanumeric(word));
  return std::find(kVersionWords.begin(), kVersionWords.end(), lowered) != kVersionWords.end();
}

}  // namespace

// total holds the finished myriads, group the small units since the last one. «일억이천만»: 일억 makes
// total 100000000, 이천 makes group 2000, and 만 adds 2000 * 10000, giving 120000000. Each break
// comes before consumed is raised, so the refused character is not counted and what was read so
// far remains a complete number.
std::optional<KoreanNumber> korean_number_read(std::u32string_view chars) {
  std::uint64_t total = 0;
  std::uint64_t group = 0;
  std::uint64_t pending = 0;  // the digit waiting for its unit; 0 when none (digits are 1 to 9)
  std::uint64_t last_small = kNone;
  std::uint64_t last_myriad = kNone;
  KoreanNumber read;
  for (char32_t c : chars) {
    if (auto digit = base::sino_korean_digit(c)) {
      if (pending != 0) break;
      pending = *digit;
    } else if (auto unit = small_unit_value(c)) {
      if (*unit >= last_small) break;
      group += (pending != 0 ? pending : 1) * *unit;
      pending = 0;
      last_small = *unit;
      read.small_unit = true;
    } else if (auto myriad = myriad_value(c)) {
      if (*myriad >= last_myriad) break;
      const std::uint64_t g = group + pending;
      // A myriad with nothing before it counts once: «만» is 10000.
      total += *myriad * (g == 0 ? 1 : g);
      group = 0;
      pending = 0;
      last_myriad = *myriad;
      // A new group may start again with any small unit, as in «이만삼천»: 20000 + 3000.
      last_small = kNone;
    } else {
      break;
    }
    ++read.consumed;
  }
  if (read.consumed == 0) return std::nullopt;
  read.value = total + group + pending;
  return read;
}

std::string korean_number_text(std::uint64_t value) {
  struct Myriad {
    std::uint64_t value;
    std::string_view syllable;
  };
  constexpr Myriad myriads[] = {{1'000'000'000'000, "조"}, {100'000'000, "억"}, {10'000, "만"}};
  std::string text;
  for (const auto& m : myriads) {
    if (value < m.value) continue;
    text += std::to_string(value / m.value);
    text += m.syllable;
    value %= m.value;
  }
  // A zero remainder is written only when nothing else was, so 100000000 does not end in a 0.
  if (value != 0 || text.empty()) text += std::to_string(value);
  return text;
}

bool korean_number_tail_ok(std::string_view text) {
  if (text.empty() || begins_with_any(text, korean_counters)) return true;
  const char32_t first = base::next_code_point(text, 0).value;
  return std::find(korean_particle_starts.begin(), korean_particle_starts.end(), first) != korean_particle_starts.end();
}

std::optional<std::pair<std::string, std::size_t>> korean_number_word(std::string_view text,
                                                                      std::optional<std::string_view> next) {
  const Chars chars(text);
  auto read = korean_number_read(chars.cps);
  if (!read || read->consumed < 2 || read->value < 10) return std::nullopt;
  if (text.size() >= kNotAtAll.size() && text.starts_with(kNotAtAll)) return std::nullopt;
  const std::string_view rest = text.substr(chars.offsets[read->consumed]);
  bool convert = false;
  // A small unit is strong evidence, so a particle or the end of the word is enough: «이십에서»
  // becomes «20에서». Without one, «삼만» alone stays as it is.
  if (read->small_unit) {
    convert = korean_number_tail_ok(rest);
  } else if (begins_with_any(rest, korean_counters)) {
    convert = true;
  } else if (rest.empty() && next) {
    // The inner call gets no next word, so the recursion ends after one level. «삼억» before «오천만»
    // converts because «오천만» has a small unit and so converts by itself.
    convert = begins_with_any(*next, korean_counters) || korean_number_word(*next, std::nullopt).has_value();
  }
  if (!convert) return std::nullopt;
  return std::pair{korean_number_text(read->value), read->consumed};
}

std::optional<std::pair<std::string, std::size_t>> korean_decimal_digits(std::u32string_view chars) {
  std::string digits;
  for (char32_t c : chars) {
    if (auto digit = base::sino_korean_digit(c)) {
      digits += static_cast<char>('0' + *digit);
    } else if (base::is_sino_korean_zero(c)) {
      digits += '0';
    } else {
      break;
    }
  }
  if (digits.empty()) return std::nullopt;
  // One ASCII digit stands for one character, so equal sizes mean that the syllables cover
  // everything. «오이» gives 5, while «오이배» gives 52 and a lone «이» gives 2.
  if (digits.size() >= 2 && digits.size() == chars.size() && chars.back() == U'이') digits.pop_back();
  // Counted after the particle is dropped, so that the caller still copies 이 as the suffix.
  const std::size_t consumed = digits.size();
  return std::pair{std::move(digits), consumed};
}

std::vector<WordStart> korean_numbers_in_words(std::span<const WordStart> words) {
  std::vector<WordStart> out;
  out.reserve(words.size());
  std::size_t i = 0;
  while (i < words.size()) {
    const WordStart& word = words[i];
    const Chars chars(word.text);
    // Skips leading marks; chars and offsets still index the whole word, so positions in the core
    // need core_at added.
    std::size_t core_at = 0;  // in characters
    while (core_at < chars.size() && !base::is_letter_or_digit(chars.cps[core_at])) ++core_at;
    const std::string_view prefix = std::string_view(word.text).substr(0, chars.offsets[core_at]);
    const std::string_view core = std::string_view(word.text).substr(chars.offsets[core_at]);
    const std::u32string_view core_chars = std::u32string_view(chars.cps).substr(core_at);
    const std::optional<std::string_view> next =
        i + 1 < words.size() ? std::optional<std::string_view>(words[i + 1].text) : std::nullopt;
    const bool version = i > 0 && is_version_word(words[i - 1].text);

    // A decimal: «구십구점구퍼센트», «영점» «오배», «이점영» after «버전».
    const std::size_t point = core_chars.find(U'점');
    if (!core_chars.empty() && point != std::u32string_view::npos) {
      std::optional<std::string> integer;
      // korean_number_read does not take 영, so a zero before the point is handled here.
      if (point == 1 && core_chars.front() == U'영') {
        // Only a lone 영 counts as the integer part.
        integer = "0";
      } else if (auto read = korean_number_read(core_chars.substr(0, point)); read && read->consumed == point) {
        // Plain digits without myriad words: «십만점오배» becomes «100000.5배».
        integer = std::to_string(read->value);
      }
      std::optional<std::string> digits;
      std::string_view suffix;
      std::size_t used = 1;
      if (integer) {
        // With nothing after the point, the digits must come from the next word, which is then
        // used up as well.
        if (point + 1 == core_chars.size()) {
          if (next) {
            const Chars next_chars(*next);
            if (auto decimal = korean_decimal_digits(next_chars.cps)) {
              digits = std::move(decimal->first);
              suffix = next->substr(next_chars.offsets[decimal->second]);
              used = 2;
            }
          }
        } else if (auto decimal = korean_decimal_digits(core_chars.substr(point + 1))) {
          digits = std::move(decimal->first);
          suffix = std::string_view(word.text).substr(chars.offsets[core_at + point + 1 + decimal->second]);
        }
      }
      if (digits) {
        const std::optional<std::string_view> following =
            i + used < words.size() ? std::optional<std::string_view>(words[i + used].text) : std::nullopt;
        // A bare «영점오» is left alone, but a following «배» or a version word before it makes it
        // 0.5. In «영점오이배» the digits are 52 and the suffix «배» is a decimal unit, so it becomes
        // «0.52배».
        const bool accept =
            suffix.empty()
                ? (version || (following && begins_with_any(*following, korean_decimal_units)))
                : (begins_with_any(suffix, korean_decimal_units) || (version && korean_number_tail_ok(suffix)));
        if (accept) {
          out.push_back({std::string(prefix) + *integer + "." + *digits + std::string(suffix), word.start});
          i += used;
          continue;
        }
      }
    }

    // Also reached when 점 was no decimal point: «이십점» with no next word has no decimal digits, and
    // becomes «20점» because 점 is a counter.
    if (auto number = korean_number_word(core, next)) {
      const std::size_t rest_at = chars.offsets[core_at + number->second];
      out.push_back({std::string(prefix) + number->first + word.text.substr(rest_at), word.start});
    } else {
      out.push_back(word);
    }
    ++i;
  }
  return out;
}

}  // namespace tavro::asr
