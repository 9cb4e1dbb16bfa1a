/*
 * Decides how much of an unfinished caption line can be drafted. Both split functions first apply
 * the time limit, then count units as words or characters, and compare them with the rule's
 * minimum and with the previous draft. Rules with breaks cut after the last unit their break test
 * accepts; the others offer the whole line. No state is kept between calls: the caller passes the
 * previous text each time.
 */
#include "translate/text/clause.h"

#include "base/text.h"
#include "base/unicode.h"
#include "translate/internal/chars.h"
#include "translate/internal/spaces.h"

namespace tavro::translate {
namespace {

std::string join_words(std::span<const std::string_view> words) { return internal::join(words, " "); }

// The connective endings need the syllable before them; these nouns end in 고 without being one.
constexpr std::string_view kGoNouns[] = {"광고", "최고", "창고", "사고", "재고", "참고", "원고",
                                         "경고", "공고", "신고", "보고", "금고", "제고"};

// Unicode lays out Hangul syllables in blocks of 28 finals per vowel and 588 per leading
// consonant. For 해 the offset is 10612: 10612 % 28 = 0, so it has no final, and (10612 % 588) / 28
// = 1 is the vowel ㅐ, which is accepted. 에 has vowel 5 and is refused, so the particle -에서 ends no
// clause. `b` must be a Hangul syllable.
bool open_syllable_before_seo(char32_t b) {
  const unsigned offset = static_cast<unsigned>(b - internal::kFirstSyllable);
  if (offset % 28 != 0) return false;
  const unsigned vowel = (offset % 588) / 28;
  return vowel == 0 || vowel == 1 || vowel == 4 || vowel == 6 || vowel == 9 || vowel == 10 || vowel == 14;
}

}  // namespace

bool no_clause_break(std::string_view) { return false; }

bool japanese_clause_break(std::string_view unit) { return unit == "," || unit == "\u3001" || unit == "\uFF0C"; }

bool korean_clause_break(std::string_view word) {
  if (word.ends_with(",") || word.ends_with("\uFF0C")) return true;
  const std::vector<internal::Char> cs = internal::chars(word);
  // Searching from the end skips trailing marks, so "했고." is judged by 고; cs.size() stands for no
  // syllable found.
  std::size_t last = cs.size();
  for (std::size_t i = cs.size(); i-- > 0;) {
    if (internal::is_hangul_syllable(cs[i].cp)) {
      last = i;
      break;
    }
  }
  if (last == cs.size()) return false;
  if (last < 1) return false;  // fewer than two characters
  // Every character up to the ending must be a syllable, which also lets the cases below do
  // syllable arithmetic on `b`.
  for (std::size_t i = 0; i <= last; ++i) {
    if (!internal::is_hangul_syllable(cs[i].cp)) return false;
  }
  const char32_t l = cs[last].cp;
  const char32_t b = cs[last - 1].cp;
  switch (l) {
    case U'고': {
      // Only the last two syllables are compared, so compounds such as 교통사고 are excluded too.
      const std::string_view pair = word.substr(cs[last - 1].at, cs[last].at + cs[last].size - cs[last - 1].at);
      return !internal::is_one_of(pair, kGoNouns);
    }
    case U'까': return b == U'니';
    // Final number 4 is ㄴ, as in 는데 and 한데.
    case U'데': return internal::syllable_final(b) == 4;
    case U'만': return b == U'지';
    case U'서': return b == U'면' || open_syllable_before_seo(b);
    default: return false;
  }
}

std::vector<NonSpaceChar> non_space_chars(std::string_view text) {
  std::vector<NonSpaceChar> out;
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint c = base::next_code_point(text, at);
    if (!base::is_white_space(c.value)) out.push_back({at, c.value});
    at += c.size;
  }
  return out;
}

std::optional<std::string> clause_split(const ClauseRule& rule, std::string_view text, float seconds,
                                        std::string_view previous) {
  if (seconds < rule.min_seconds) return std::nullopt;
  const ClauseBreak is_break = rule.is_break != nullptr ? rule.is_break : no_clause_break;
  if (!rule.by_characters) {
    const std::vector<std::string_view> words = base::split_at_white_space(text);
    const std::size_t p = base::split_at_white_space(previous).size();
    if (rule.use_breaks) {
      std::size_t n = 0;
      // Looking at the last break alone is enough: an earlier one gives a smaller n, which would
      // fail the same limits. In "회의를 시작했고 다음 안건은" n is 2; once those two words are the previous
      // text, p is 2 and nothing is offered.
      for (std::size_t i = words.size(); i-- > 0;) {
        if (is_break(words[i])) {
          n = i + 1;
          break;
        }
      }
      if (n == 0 || n <= p || n < rule.min_units) return std::nullopt;
      return join_words(std::span<const std::string_view>(words).first(n));
    }
    const std::size_t n = words.size();
    // With a minimum of 3 and four words in the previous text, the line needs seven words.
    if (n < p + rule.min_units || n < rule.min_units) return std::nullopt;
    return join_words(words);
  }
  // The offsets in cs count from the trimmed text, so every cut below must be made in `t`.
  const std::string_view t = base::trim_white_space(text);
  const std::vector<NonSpaceChar> cs = non_space_chars(t);
  const std::size_t p = internal::non_space_count(previous);
  if (rule.use_breaks) {
    for (std::size_t i = cs.size(); i-- > 0;) {
      const std::size_t size = base::next_code_point(t, cs[i].at).size;
      if (!is_break(t.substr(cs[i].at, size))) continue;
      // The break character counts as a unit: in "今日の会議は、次に" n is 7.
      const std::size_t n = i + 1;
      if (n <= p || n < rule.min_units) return std::nullopt;
      return std::string(t.substr(0, cs[i].at + size));
    }
    return std::nullopt;
  }
  const std::size_t n = cs.size();
  if (n < p + rule.min_units || n < rule.min_units) return std::nullopt;
  return std::string(t);
}

std::optional<std::string> clause_split_or_whole(const ClauseRule& rule, std::string_view text, float seconds,
                                                 std::string_view previous) {
  if (rule.use_breaks) return clause_split(rule, text, seconds, previous);
  if (seconds < rule.min_seconds) return std::nullopt;
  std::string result;
  std::size_t units = 0;
  if (!rule.by_characters) {
    const std::vector<std::string_view> words = base::split_at_white_space(text);
    units = words.size();
    result = join_words(words);
  } else {
    result = std::string(base::trim_white_space(text));
    units = internal::non_space_count(result);
  }
  if (units < rule.min_units) return std::nullopt;
  // Compares text, not counts, so a line whose words changed without growing is offered again,
  // where clause_split would wait for more units.
  if (result == base::trim_white_space(previous)) return std::nullopt;
  return result;
}

}  // namespace tavro::translate
