// Removing a finalised sentence from new words, and listing unsure words.
#include <algorithm>
#include <cmath>
#include <limits>

#include "asr/transcript.h"
#include "base/text.h"
#include "base/unicode.h"

namespace tavro::asr {
namespace {

// The comparison words of `text`: each piece's letters and digits, lower-cased; "percent" after a piece with
// "%"; a piece without letters or digits gives an empty word.
std::vector<std::string> comparison_words(std::string_view text) {
  std::vector<std::string> words;
  for (const std::string_view piece : base::split_at_white_space(text)) {
    std::string kept;
    for (std::size_t at = 0; at < piece.size();) {
      const auto cp = base::next_code_point(piece, at);
      if (cp.valid && base::is_letter_or_digit(cp.value)) kept.append(piece, at, cp.size);
      at += cp.size;
    }
    // An empty word is kept on purpose of position: a lone dash in one text and not in the other
    // makes the comparison fail.
    words.push_back(base::to_lower(kept));
    // "50%" becomes "50", "percent", the same words that "50 percent" gives.
    if (piece.find('%') != std::string_view::npos) words.emplace_back("percent");
  }
  return words;
}

bool starts_lower_case(std::string_view head) {
  for (std::size_t at = 0; at < head.size();) {
    const auto cp = base::next_code_point(head, at);
    if (!(cp.valid && base::is_white_space(cp.value))) {
      if (!cp.valid) return false;
      if (cp.value >= 'a' && cp.value <= 'z') return true;
      // The first character that is not white space settles the answer; capitals, digits and ASCII
      // punctuation fall below 0xAA and give false.
      return cp.value >= 0xAA && base::is_lowercase(cp.value);
    }
    at += cp.size;
  }
  return false;
}

// head_closes_text: the words of `head` are the last words of `text`; the first may be the end of a word.
bool head_closes_text(std::string_view head, std::string_view text) {
  const auto a = comparison_words(head);
  const auto b = comparison_words(text);
  const std::size_t j = a.size();
  const std::size_t i = b.size();
  // Without the length test i - j would wrap around and index far outside `b`.
  if (j == 0 || i < j) return false;
  // The tails are aligned, so a[m] faces b[i - j + m]. Word 0 is left out here because it has the
  // looser test below.
  for (std::size_t m = 1; m < j; ++m) {
    if (b[i - j + m] != a[m]) return false;
  }
  const std::string& first = b[i - j];
  // "ting" closes "meeting", but "ng" does not close "morning". Counting code points and not bytes
  // keeps a single three-byte character from passing.
  return first == a[0] || (base::code_point_count(a[0]) >= 3 && first.ends_with(a[0]));
}

}  // namespace

bool match_words_to_text(std::vector<TimedWord>& words, std::string_view text, bool lenient) {
  std::size_t k = 0;
  for (std::size_t i = 0; i < words.size() && k == 0; ++i) {
    const std::string_view t = base::trim_white_space_end(words[i].text);
    // k is one past the ending entry, so 0 can mean that none was found. Comparing bytes works
    // because ASCII values do not occur inside a longer UTF-8 sequence.
    if (!t.empty() && (t.back() == '.' || t.back() == '!' || t.back() == '?')) k = i + 1;
  }
  if (k == 0) return false;
  if (k < words.size()) {
    const std::string& next = words[k].text;
    // In «3», «.», «5» the stop belongs to a number, and the missing space before "5" reveals it.
    if (next.empty() || !next.starts_with(' ')) return false;
    if (!followed_by_text(std::span(words).subspan(k))) return false;
  }
  const std::string head = join_word_texts(std::span(words).first(k));
  // Pieces are counted in the joined text, not as entries: « yes», «.» is the one piece "yes.".
  const std::size_t count = base::split_at_white_space(head).size();
  if (!lenient && count == 0) return false;
  if (lenient) {
    if (count != 1 && count != 2) return false;
    if (starts_lower_case(head)) {
      // `text` has no part in this branch; a short lower-case head is taken for the tail of the
      // finalised sentence.
      words.erase(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(k));
      return true;
    }
  }
  if (!head_closes_text(head, text)) return false;
  words.erase(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(k));
  return true;
}

bool words_end_lenient(std::vector<TimedWord>& words, std::string_view text) {
  return match_words_to_text(words, text, true);
}

bool words_end_strict(std::vector<TimedWord>& words, std::string_view text) {
  return match_words_to_text(words, text, false);
}

std::vector<std::string> words_window(std::span<const TimedWord> words, std::size_t n, float threshold) {
  // n may fall inside a word, in which case only the entries before it are judged and listed.
  words = words.first(std::min(n, words.size()));
  std::vector<std::string> unsure;
  for (std::size_t begin = 0; begin < words.size();) {
    std::size_t end = begin + 1;
    while (end < words.size() && !words[end].text.starts_with(' ')) ++end;
    const auto whole = words.subspan(begin, end - begin);
    begin = end;

    bool any = false;
    bool missing = false;
    // Starting from infinity means that a word whose confidences are all NaN is not below the
    // threshold.
    float lowest = std::numeric_limits<float>::infinity();
    for (const auto& entry : whole) {
      // Punctuation is passed over before its confidence is read, so a doubtful comma does not
      // make its word unsure.
      if (!word_has_text(entry)) continue;
      any = true;
      if (!entry.confidence) {
        missing = true;
        break;
      }
      if (!std::isnan(*entry.confidence)) lowest = std::min(lowest, *entry.confidence);
    }
    if (!any || missing || !(threshold > lowest)) continue;
    const std::string joined = join_word_texts(whole);
    const std::string text(trim_non_alphanumeric(joined));
    // The search is linear but keeps the order of first appearance, which a sorted set would lose.
    if (!text.empty() && std::find(unsure.begin(), unsure.end(), text) == unsure.end()) unsure.push_back(text);
  }
  return unsure;
}

}  // namespace tavro::asr
