/*
 * Lists the spans of the translation that correctly show a source number. The report of
 * numbers_check decides what is correct: source items whose text it flags are dropped, and the
 * values and codes left are what the translation is searched for. The scan tries each number token
 * alone, then together with the one or two tokens after it, and keeps each distinct span once, in
 * text order.
 */
#include "numguard/shown.h"

#include <unordered_set>

#include "base/text.h"
#include "base/unicode.h"
#include "numguard/check.h"
#include "numguard/internal/chars.h"
#include "numguard/internal/cjk.h"
#include "numguard/internal/near_values.h"

namespace tavro::numguard {
namespace {

using internal::Chars;

bool is_scale(char32_t c) {
  return internal::is_korean_large_number(c) || internal::is_chinese_large_number(c) || c == U'十';
}

// number_token_length: how many characters of the number token at `at` (0 when no digit stands there).
std::size_t number_token_length(const Chars& chars, std::size_t at) {
  if (!internal::is_any_digit(chars.at(at))) return 0;
  std::size_t end = at;
  while (end < chars.size()) {
    const char32_t c = chars[end];
    if (internal::is_any_digit(c) || is_scale(c)) {
      // A separator counts only before a digit: "1,500." yields "1,500", without the full stop.
      ++end;
    } else if ((c == U',' || c == U'.' || c == U':') && internal::is_any_digit(chars.at(end + 1))) {
      ++end;
    } else {
      break;
    }
  }
  return end - at;
}

bool is_word_letter(char32_t c) { return base::is_ascii_letter(c) || (c >= 0xAA && base::is_alphabetic(c)); }

// The end of the token after the white space at `at`: a number token or a run of letters. `word` tells
// which of the two it was. Returns `at` when neither stands there.
std::size_t token_after_space(const Chars& chars, std::size_t at, bool& word) {
  std::size_t k = at;
  while (k < chars.size() && base::is_white_space(chars[k])) ++k;
  // White space is required, so letters joined to the number never extend it.
  if (k == at) return at;
  if (const std::size_t number = number_token_length(chars, k)) {
    word = false;
    return k + number;
  }
  std::size_t end = k;
  while (end < chars.size() && is_word_letter(chars[end])) ++end;
  if (end == k) return at;
  word = true;
  return end;
}

std::string_view without_leading_v(std::string_view code) {
  std::size_t k = 0;
  while (k < code.size() && (code[k] == 'v' || code[k] == 'V')) ++k;
  return code.substr(k);
}

}  // namespace

std::vector<std::string> numbers_shown(std::string_view source, std::string_view translation,
                                       const SourceNumberReader& source_reader,
                                       const TargetNumberReader& target_reader) {
  // These own the text that both views point into from here on, so they must live until the
  // return.
  const internal::ValidUtf8 valid_source(source);
  const internal::ValidUtf8 valid_translation(translation);
  source = valid_source.view();
  translation = valid_translation.view();

  const NumberReading reading = source_reader.read_numbers(source);
  const NumberReport report = numbers_check(source, translation, source_reader, target_reader);
  std::unordered_set<std::string_view> flagged;
  for (const NumberFinding& f : report) flagged.insert(f.text);

  internal::NearValues<bool> shown_values;
  for (const NumberItem& item : reading.numbers) {
    // Matched by text, so one flagged "20" removes every source item written "20", also when only
    // its currency is wrong.
    if (flagged.contains(item.text)) continue;
    shown_values.add(item.value, true);
    for (double w : item.alternatives) shown_values.add(w, true);
  }
  shown_values.sort();
  std::unordered_set<std::string_view> shown_codes;
  for (const std::string& code : reading.codes) {
    if (!flagged.contains(code)) shown_codes.insert(without_leading_v(code));
  }
  std::vector<std::string> out;
  if (shown_values.empty() && shown_codes.empty()) return out;

  const auto shows_value = [&](std::string_view candidate) {
    for (double x : target_reader.read_values(candidate)) {
      bool hit = false;
      // Nearness only proposes candidates; values_equal decides.
      shown_values.for_each_near(x, [&](double s, bool) { return hit = values_equal(x, s); });
      if (hit) return true;
    }
    return false;
  };

  const Chars chars(translation);
  std::unordered_set<std::string_view> listed;
  for (std::size_t i = 0; i < chars.size();) {
    const std::size_t length = number_token_length(chars, i);
    if (length == 0) {
      ++i;
      continue;
    }
    const std::size_t span_end = i + length;
    std::string_view shown;
    const std::string_view alone = chars.bytes(i, span_end);
    if (shown_codes.contains(alone) || shows_value(alone)) {
      shown = alone;
    } else {
      bool word = false;
      const std::size_t b_end = token_after_space(chars, span_end, word);
      if (b_end != span_end) {
        const std::string_view with_next = chars.bytes(i, b_end);
        if (shows_value(with_next)) {
          shown = with_next;
        } else if (word) {
          // A third token is tried only after a word: "5", "5 mil", then "5 mil millones".
          bool unused = false;
          const std::size_t c_end = token_after_space(chars, b_end, unused);
          if (c_end != b_end && shows_value(chars.bytes(i, c_end))) shown = chars.bytes(i, c_end);
        }
      }
    }
    if (!shown.empty() && listed.insert(shown).second) out.emplace_back(shown);
    // Continues after the first token, not after the extended span, so a number inside the
    // extension still gets its own turn.
    i = span_end;
  }
  return out;
}

}  // namespace tavro::numguard
