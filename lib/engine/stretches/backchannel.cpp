/*
 * Judges recognized text by its words: whether it is only acknowledgements, how long it is, and
 * which words the recognizer doubted. backchannel_line ties these together: the length and the
 * acknowledgement test turn lines away, then the low-scored words are taken and lone letters
 * filtered out. Text is walked one code point at a time, and no state is kept between calls.
 */
#include "engine/stretches/backchannel.h"

#include <algorithm>
#include <array>

#include "asr/transcript.h"
#include "base/text.h"
#include "base/unicode.h"

namespace tavro::engine {
namespace {

// The built-in entries: 40 English, then 40 Korean.
constexpr std::array<std::string_view, 80> kBackchannels = {
    "yeah",   "yes",      "yep",      "yup",        "ya",         "no",          "nope",      "ok",
    "okay",   "right",    "sure",     "uh-huh",     "uh",         "huh",         "um",        "umm",
    "mm",     "mmm",      "mm-hmm",   "mhm",        "hmm",        "oh",          "ah",        "aha",
    "wow",    "cool",     "nice",     "great",      "exactly",    "true",        "really",    "alright",
    "thanks", "i see",    "got it",   "all right",  "of course",  "sounds good", "thank you", "makes sense",
    "네",     "넹",       "넵",       "예",         "응",         "어",          "아",        "음",
    "오",     "와",       "아하",     "네네",       "그래",       "그래요",      "그럼요",    "그렇죠",
    "그쵸",   "그죠",     "그렇구나", "그렇군요",   "맞아",       "맞아요",      "맞죠",      "맞습니다",
    "좋아요", "좋습니다", "알겠어요", "알겠습니다", "알았어",     "알았어요",    "오케이",    "진짜",
    "진짜요", "정말",     "정말요",   "감사합니다", "고맙습니다", "그렇네요",    "그러네요",  "그렇습니다"};

bool letter_or_digit(char32_t cp) { return base::is_alphabetic(cp) || base::is_number(cp); }

bool is_cjk_unit(char32_t cp) {
  return (cp >= 0x3040 && cp <= 0x30FF) || (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x4E00 && cp <= 0x9FFF) ||
         (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF66 && cp <= 0xFF9D) || (cp >= 0x20000 && cp <= 0x3134F);
}

// Compares exact bytes, so the word must already be lower-cased, as backchannel_words leaves it.
bool is_entry(std::string_view word) {
  return std::find(kBackchannels.begin(), kBackchannels.end(), word) != kBackchannels.end();
}

// backchannel_words: the runs of letters, digits, "-" and "'", trimmed of "-" and "'", lower-cased; no empty
// ones.
std::vector<std::string> backchannel_words(std::string_view text) {
  std::vector<std::string> words;
  std::string run;
  const auto close = [&] {
    // A run of only "-" and "'", such as "--", has no such position and adds no word. Both marks
    // are ASCII, so the byte search cannot stop inside a longer UTF-8 character.
    const std::size_t first = run.find_first_not_of("-'");
    if (first != std::string::npos) {
      const std::size_t last = run.find_last_not_of("-'");
      words.push_back(base::to_lower(std::string_view(run).substr(first, last - first + 1)));
    }
    run.clear();
  };
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint cp = base::next_code_point(text, at);
    if (cp.valid && (letter_or_digit(cp.value) || cp.value == '-' || cp.value == '\'')) {
      run.append(text.substr(at, cp.size));
    } else {
      close();
    }
    // At least one byte is stepped over, or a code point of size 0 would keep the loop here
    // forever.
    at += cp.size == 0 ? 1 : cp.size;
  }
  close();
  return words;
}

}  // namespace

bool is_backchannel(std::string_view text) {
  const std::vector<std::string> words = backchannel_words(text);
  if (words.empty()) return false;
  for (std::size_t i = 0; i < words.size();) {
    // The pair is tried before the single word, as "thank" is no entry by itself. "no thank you"
    // goes: "no thank" fails, "no" matches, then "thank you" matches.
    if (i + 1 < words.size() && is_entry(words[i] + " " + words[i + 1])) {
      i += 2;
    } else if (is_entry(words[i])) {
      ++i;
    } else {
      return false;
    }
  }
  return true;
}

std::size_t cjk_char_count(std::string_view text) {
  std::size_t units = 0;
  std::size_t cjk = 0;
  bool other = false;
  const auto close = [&] {
    // Three CJK characters next to "ab" give (3 + 1) / 2 + 1 = 3. An empty piece adds 0, so
    // repeated white space does not change the count.
    units += (cjk + 1) / 2 + (other ? 1 : 0);
    cjk = 0;
    other = false;
  };
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint cp = base::next_code_point(text, at);
    at += cp.size == 0 ? 1 : cp.size;
    // Unlike in backchannel_words, an invalid byte does not end the piece; neither does
    // punctuation, so "a,b" counts 1.
    if (!cp.valid) continue;
    if (base::is_white_space(cp.value)) {
      close();
    } else if (is_cjk_unit(cp.value)) {
      // Tested before letter_or_digit, which would otherwise take ideographs as plain letters.
      ++cjk;
    } else if (letter_or_digit(cp.value)) {
      other = true;
    }
  }
  close();
  return units;
}

bool word_not_lone_letter(std::string_view word) {
  if (word.empty()) return true;
  const base::CodePoint cp = base::next_code_point(word, 0);
  if (cp.size != word.size()) return true;  // more than one character
  return !base::is_alphabetic(cp.value) || is_cjk_unit(cp.value);
}

std::vector<std::string> backchannel_line(std::span<const asr::TimedWord> words, std::size_t n, std::string_view text) {
  // The scores belong to `words`, so they say something about `text` only when the two match
  // exactly.
  if (asr::words_text_upto(words, n) != text) return {};
  if (cjk_char_count(text) < 2 || is_backchannel(text)) return {};
  std::vector<std::string> unsure = asr::words_window(words, n, kUnsureWordScore);
  std::erase_if(unsure, [](const std::string& word) { return !word_not_lone_letter(word); });
  return unsure;
}

}  // namespace tavro::engine
