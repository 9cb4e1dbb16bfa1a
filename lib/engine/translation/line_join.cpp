/*
 * Decides whether a recognised line looks cut off and whether the next one belongs to it, then
 * merges the two records. The length and ending tests decode UTF-8 into code points first, because
 * they look at whole characters such as Korean syllables. A language code picks the rules: units
 * are characters or words, and the open endings differ for Korean, character-counted and other
 * languages. The caller is expected to ask line_continues and can_join_lines before join_lines,
 * which itself checks nothing.
 */
#include "engine/translation/line_join.h"

#include <algorithm>
#include <array>
#include <vector>

#include "asr/recognizer.h"
#include "base/text.h"
#include "base/unicode.h"
#include "engine/publish/line_publish.h"
#include "engine/stretches/sentence.h"
#include "translate/checks/aside.h"
#include "translate/packs/language_pack.h"

namespace tavro::engine {
namespace {

std::vector<char32_t> code_points(std::string_view text) {
  std::vector<char32_t> out;
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint cp = base::next_code_point(text, at);
    // A size of 0 means no progress, so stopping here prevents an endless loop.
    if (cp.size == 0) break;
    out.push_back(cp.value);
    at += cp.size;
  }
  return out;
}

// The view borrows the vector's storage, so the vector must outlive it and stay unchanged.
std::u32string_view as_view(const std::vector<char32_t>& cps) { return {cps.data(), cps.size()}; }

bool letter_or_digit(char32_t cp) {
  if (cp < 0x80) return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9');
  return base::is_alphabetic(cp) || base::is_number(cp);
}

bool counted_by_characters(std::string_view language) {
  const std::string base = asr::language_base(language);
  return base == "zh" || base == "ja" || base == "yue";
}

bool korean(std::string_view language) { return asr::language_base(language) == "ko"; }

// Counts the steps from white space into a word, so runs of spaces and spaces at either end add
// nothing. A lone punctuation mark counts as a word.
std::size_t word_count(std::u32string_view cps) {
  std::size_t words = 0;
  bool in_word = false;
  for (char32_t cp : cps) {
    const bool space = base::is_white_space(cp);
    if (!space && !in_word) ++words;
    in_word = !space;
  }
  return words;
}

std::u32string_view trim_end(std::u32string_view cps) {
  while (!cps.empty() && base::is_white_space(cps.back())) cps.remove_suffix(1);
  return cps;
}

std::u32string_view trim(std::u32string_view cps) {
  cps = trim_end(cps);
  while (!cps.empty() && base::is_white_space(cps.front())) cps.remove_prefix(1);
  return cps;
}

std::string utf8(std::u32string_view cps) {
  std::string out;
  for (char32_t cp : cps) base::append_utf8(out, cp);
  return out;
}

constexpr std::array<char32_t, 19> kConnectives = {U'가', U'고', U'과', U'는', U'데', U'도', U'랑', U'로', U'록', U'를',
                                                   U'만', U'며', U'면', U'서', U'에', U'와', U'은', U'을', U'이'};

// The marks after which a line of Korean or of a character-counted language goes on.
constexpr std::array<char32_t, 8> kOpenMarks = {U':',      U';',      U'\u3001', U'\uFF1A',
                                                U'\uFF1B', U'\uFF0C', U',',      U'\u2026'};

std::string_view pair_source(const std::string& pair) {
  // Kept for the life of the program, because the returned view points into a pack. An unknown
  // pair gives an empty view, which line_language takes as "no answer".
  static const auto packs = translate::language_packs();
  for (const translate::LanguagePack& pack : packs) {
    if (pack.id == pair) return pack.source;
  }
  return {};
}

}  // namespace

std::size_t line_units(std::string_view text, std::string_view language) {
  const std::vector<char32_t> cps = code_points(text);
  if (!counted_by_characters(language)) return word_count(as_view(cps));
  const auto letters = static_cast<std::size_t>(std::count_if(cps.begin(), cps.end(), letter_or_digit));
  // Rounds up: five letters make (5 + 1) / 2 = 3 units, and a text of punctuation alone makes 0.
  return (letters + 1) / 2;
}

bool korean_connective_end(std::string_view text) {
  const std::vector<char32_t> all = code_points(text);
  std::u32string_view cps = as_view(all);
  while (!cps.empty() &&
         (base::is_white_space(cps.back()) || cps.back() == U',' || cps.back() == U'.' || cps.back() == U'\u2026')) {
    cps.remove_suffix(1);
  }
  // The two-word minimum keeps a single short word from passing for a clause because of its last
  // syllable. For example, "저는 학교에," loses its comma, has two words and ends in 에, so it passes;
  // "학교에" alone does not.
  if (cps.empty() || word_count(cps) < 2) return false;
  return std::find(kConnectives.begin(), kConnectives.end(), cps.back()) != kConnectives.end();
}

bool line_continues(std::string_view text, std::string_view language) {
  const std::vector<char32_t> all = code_points(text);
  const std::u32string_view cps = trim(as_view(all));
  // Also true for an empty text, so past this point cps.back() has a character to read.
  if (std::none_of(cps.begin(), cps.end(), letter_or_digit)) return false;
  const std::string trimmed = utf8(cps);
  if (translate::aside_check(trimmed, language)) return false;
  const std::size_t units = line_units(trimmed, language);
  // Must come before the limit of 9 units, which would reject connective endings of 9 to 16 units.
  if (korean(language) && units <= 16 && korean_connective_end(trimmed)) return true;
  if (units >= 9) return false;
  if (korean(language) || counted_by_characters(language)) {
    return std::find(kOpenMarks.begin(), kOpenMarks.end(), cps.back()) != kOpenMarks.end() || trimmed.ends_with("...");
  }
  // Other languages have no list of open marks: a short line of up to 8 words continues unless it
  // ends like a sentence.
  return !ends_sentence(trimmed);
}

bool can_join_lines(const FinishedLine& earlier, const FinishedLine& next, std::string_view language) {
  // These fields are optional or plain values compared as they stand: a language on one side only
  // counts as different, none on both sides as equal.
  if (earlier.language != next.language || earlier.main_pair != next.main_pair || earlier.pair != next.pair) {
    return false;
  }
  // A missing speaker does not block the join; join_lines then fills it in from the line that has
  // one.
  if (earlier.speaker && next.speaker && *earlier.speaker != *next.speaker) return false;
  const base::Duration gap = std::max(base::Duration{0}, wall_of(next.captured) - wall_of(earlier.captured));
  if (gap > kJoinGap) return false;
  // Exactly 40 still joins: 25 + 15 passes, 25 + 16 does not.
  if (line_units(earlier.text, language) + line_units(next.text, language) > kJoinUnits) return false;
  // Only the next line is tested here; line_continues has already turned down an earlier line that
  // is an aside.
  return !translate::aside_check(next.text, language);
}

FinishedLine join_lines(FinishedLine earlier, FinishedLine next, std::string_view language) {
  const std::vector<char32_t> first_cps = code_points(earlier.text);
  std::u32string_view first = trim_end(as_view(first_cps));
  // Without this, a full stop set at a pause would remain in the middle of the joined sentence:
  // "저는 학교에." and "갔어요." become "저는 학교에 갔어요."
  if (korean(language) && korean_connective_end(earlier.text)) {
    while (!first.empty() && first.back() == U'.') first.remove_suffix(1);
  }
  const std::vector<char32_t> second_cps = code_points(next.text);
  std::u32string_view second = as_view(second_cps);
  while (!second.empty() && base::is_white_space(second.front())) second.remove_prefix(1);
  // Both views point into the decoded copies, not into earlier.text, so the text can be replaced
  // while they are read.
  earlier.text = utf8(first) + (counted_by_characters(language) ? "" : " ") + utf8(second);

  // A further join measures its gap from here: lines captured at 0, 8 and 16 s can all be joined,
  // since each gap is 8 s.
  earlier.captured = next.captured;
  earlier.sent = next.sent;
  if (!earlier.speaker) earlier.speaker = next.speaker;
  earlier.overlap = earlier.overlap || next.overlap;
  for (std::string& word : next.unsure) {
    // Searches the growing list, so a word repeated within next.unsure is added once too.
    if (std::find(earlier.unsure.begin(), earlier.unsure.end(), word) == earlier.unsure.end()) {
      earlier.unsure.push_back(std::move(word));
    }
  }
  // The joined line is heard from the start of the first to the end of the second: a span of the second
  // alone would leave the first line's audio out of the heard record.
  if (earlier.heard && next.heard) {
    earlier.to = next.to;
    // When only one line carries a mark, this is skipped and both the span and the mark stay those
    // of the earlier line.
    earlier.heard = *earlier.heard || *next.heard;
  }
  return earlier;
}

std::string line_language(const FinishedLine& line, std::string_view first, std::string_view second) {
  if (line.language) return *line.language;
  if (line.pair) {
    const std::string_view source = pair_source(*line.pair);
    if (!source.empty()) return std::string(source);
  }
  return std::string(line.main_pair ? second : first);
}

AsideScan first_non_aside(const std::deque<FinishedLine>& queue, std::size_t from, std::string_view first,
                          std::string_view second) {
  AsideScan scan;
  // The position counts from `from`, so the queue index is from + position: with from = 1, an
  // aside at index 1 and a normal line at index 2, it is 1. If `from` is at or past the end,
  // nothing is found and it stays 0.
  for (std::size_t at = from; at < queue.size(); ++at, ++scan.position) {
    const FinishedLine& line = queue[at];
    if (!translate::aside_check(line.text, line_language(line, first, second))) {
      scan.found = true;
      return scan;
    }
  }
  return scan;
}

}  // namespace tavro::engine
