#include "speech/g2p/en/word_phonemes.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <vector>

#include "base/text.h"
#include "base/unicode.h"
#include "speech/g2p/digit_runs.h"
#include "speech/g2p/en/letter_rules.h"
#include "speech/g2p/en/numbers.h"
#include "speech/g2p/en/spelling.h"
#include "speech/g2p/en/suffixes.h"
#include "speech/g2p/en/vowels.h"
#include "speech/g2p/number_token.h"

namespace tavro::speech {
namespace {

constexpr std::size_t kMaxSpelledCapitals = 5;
constexpr std::size_t kMinCompoundPart = 3;  // characters
// The most bytes suffix_phonemes takes off a word before it looks the stem up ("ing" with a doubled letter).
constexpr std::size_t kLongestSuffixCut = 4;

bool is_short_capitals(std::string_view word) {
  return !word.empty() && word.size() <= kMaxSpelledCapitals &&
         std::ranges::all_of(word, [](char c) { return c >= 'A' && c <= 'Z'; });
}

std::size_t code_point_count(std::string_view text) {
  return static_cast<std::size_t>(
      std::ranges::count_if(text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string with_secondary_stress(std::string_view reading) {
  std::string primary;
  std::string secondary;
  base::append_utf8(primary, kPrimaryStress);
  base::append_utf8(secondary, kSecondaryStress);
  std::string out;
  out.reserve(reading.size());
  for (std::size_t at = 0; at < reading.size();) {
    if (reading.substr(at).starts_with(primary)) {
      out += secondary;
      at += primary.size();
    } else {
      out += reading[at++];
    }
  }
  return out;
}

// word_reading: steps 3 to 8 of word_phonemes, for a word without digits to set apart.
std::string word_reading(const PronunciationMap& map, std::string_view word) {
  if (const auto reading = lexicon_lookup(map, word)) return std::string(*reading);
  if (auto reading = suffix_phonemes(map, word)) return std::move(*reading);
  if (is_short_capitals(word)) return spell_letters(map, word);
  const std::string lower = base::to_lower(word);
  if (std::string reading = compound_phonemes(map, lower); !reading.empty()) return reading;
  if (code_point_count(word) == 1) return spell_letters(map, word);
  return letter_rules(lower);
}

// space_separated: the pieces of `text` between spaces (U+0020), empty ones dropped.
std::vector<std::string_view> space_separated(std::string_view text) {
  std::vector<std::string_view> pieces;
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t space = std::min(text.find(' ', at), text.size());
    if (space > at) pieces.push_back(text.substr(at, space - at));
    at = space + 1;
  }
  return pieces;
}

// push_pieces: the pieces of `text` onto the stack `pending`, so that the first is taken first.
void push_pieces(std::vector<std::string_view>& pending, std::string_view text) {
  const std::vector<std::string_view> pieces = space_separated(text);
  pending.insert(pending.end(), pieces.rbegin(), pieces.rend());
}

bool has_ascii_digit(std::string_view word) {
  return std::ranges::any_of(word, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string compound_phonemes(const PronunciationMap& map, std::string_view word) {
  std::vector<std::size_t> starts;  // the byte offset of every character
  for (std::size_t at = 0; at < word.size(); at += base::next_code_point(word, at).size) {
    starts.push_back(at);
  }
  const std::size_t count = starts.size();
  if (count < 2 * kMinCompoundPart) return "";
  // The parts are already lower-cased, so their lookups try them as they are: a left part longer than the
  // longest word held, or a right part longer than that and the longest ending, cannot be read.
  const std::size_t longest = map.longest_word_bytes();
  for (std::size_t cut = count - kMinCompoundPart;; --cut) {
    const std::string_view left = word.substr(0, starts[cut]);
    const std::string_view right = word.substr(starts[cut]);
    if (left.size() <= longest && right.size() <= longest + kLongestSuffixCut) {
      if (const auto left_reading = lexicon_lookup(map, left)) {
        std::optional<std::string> right_reading;
        if (const auto held = lexicon_lookup(map, right)) {
          right_reading = std::string(*held);
        } else {
          right_reading = suffix_phonemes(map, right);
        }
        if (right_reading) return std::string(*left_reading) + with_secondary_stress(*right_reading);
      }
    }
    if (cut == kMinCompoundPart) break;
  }
  return "";
}

std::string word_phonemes(const PronunciationMap& map, std::string_view word) {
  // Words still to read, the next one last, each without spaces: a number is replaced by its words and its
  // suffix, a word with digits by its pieces, until only words without digits to set apart are left. The
  // pieces are views: of `word` (a suffix is a view of the word it ends, so a chain of numbers is read
  // without copying or scanning its rest again) or of the texts made on the way, kept in `made`.
  std::deque<std::string> made;
  std::vector<std::string_view> pending;
  push_pieces(pending, word);
  std::string out;
  while (!pending.empty()) {
    const std::string_view next = pending.back();
    pending.pop_back();
    if (starts_number(next)) {
      NumberWordsAndSuffix number = number_reading(next);
      if (!number.suffix.empty()) pending.push_back(number.suffix);
      push_pieces(pending, made.emplace_back(std::move(number.words)));
    } else if (has_ascii_digit(next)) {
      push_pieces(pending, made.emplace_back(split_digit_runs(next)));
    } else if (const std::string reading = word_reading(map, next); !reading.empty()) {
      if (!out.empty()) out += ' ';
      out += reading;
    }
  }
  return out;
}

std::string words_phonemes(const PronunciationMap& map, std::string_view text) {
  std::string out;
  for (const std::string_view piece : space_separated(text)) {
    const std::string reading = word_phonemes(map, piece);
    if (reading.empty()) continue;
    if (!out.empty()) out += ' ';
    out += reading;
  }
  return out;
}

}  // namespace tavro::speech
