// Korean negation: 안/못 before the verb, -지 않다, 없다, 아니다, 모르다, 금지, prohibitions after -지, and
// the lexical negations on 없 (끊임없이) and "only" (X밖에 없다) that are no negation of the sentence.
#include <array>

#include "base/text.h"
#include "translate/internal/chars.h"
#include "translate/text/check_words.h"
#include "translate/text/negation/korean_negation.h"
#include "translate/text/negation/negation.h"

namespace tavro::translate {
namespace internal {
namespace {

// The two-syllable stems that make a lexical negation with 없 (변함없이, 문제없다 ...).
constexpr auto kLexicalStems = std::to_array<std::string_view>({
    "변함",
    "문제",
    "틀림",
    "끊임",
    "상관",
    "빠짐",
    "다름",
    "어김",
    "거침",
    "손색",
    "하염",
    "난데",
    "여지",
    "쓸데",
    "영락",
});

// 안 written together with its verb (안해, 안돼); 안녕 and 안전 do not match.
constexpr auto kAfterAn = std::to_array<std::string_view>({
    "하", "해", "했", "할", "함", "합", "돼", "되", "됐",   "될",   "됩",   "가",   "갈",   "갔",
    "와", "왔", "올", "오", "먹", "봐", "봤", "볼", "보여", "보이", "써",   "썼",   "줘",   "줬",
    "믿", "좋", "맞", "끝", "늦", "났", "잤", "들", "받",   "읽",   "나와", "나오", "나요",
});

constexpr auto kNegativeStems = std::to_array<std::string_view>({
    "않",
    "없",
    "아니",
    "아닌",
    "아닙",
    "아님",
    "모르",
    "몰라",
    "몰랐",
    "금지",
});

constexpr auto kProhibitions = std::to_array<std::string_view>({
    "마세요",
    "마십시오",
    "말아",
    "말고",
    "말자",
    "마라",
    "맙시다",
    "말죠",
    "말까요",
});

constexpr auto kShortage = std::to_array<std::string_view>({"부족", "모자라", "모자랐", "모자란", "모자랄", "모자람"});

// X밖에 means outside or besides, not only, after these.
constexpr auto kNotOnly = std::to_array<std::string_view>({"뜻", "창", "문", "집", "그", "이"});

constexpr auto kConnectives = std::to_array<std::string_view>({"지만", "는데", "은데", "면서", "며", "고"});

bool holds_any(std::string_view w, std::span<const std::string_view> list) {
  for (std::string_view s : list) {
    if (w.find(s) != std::string_view::npos) return true;
  }
  return false;
}

std::optional<KoreanLexical> stem_before(std::string_view p, std::size_t word) {
  for (std::string_view particle : {"이", "가", "은", "는", "도"}) {
    if (!p.ends_with(particle)) continue;
    const std::string_view before = p.substr(0, p.size() - particle.size());
    if (before == "끝") return KoreanLexical{word, 1};
    if (is_one_of(before, kLexicalStems)) return KoreanLexical{word, 2};
  }
  return std::nullopt;
}

// The "can't you?" question 할 거 아니야: a 거/것 after a verb form ending in ㄹ.
bool is_question_after_future(Words words, std::size_t i) {
  const std::string_view w = words[i];
  if (!(w.starts_with("아니") || w.starts_with("아닙") || w.starts_with("아냐")) || i < 2) return false;
  if (words[i - 1] != "거" && words[i - 1] != "것") return false;
  const std::string_view before = words[i - 2];
  if (before.empty()) return false;
  const char32_t last = last_char(before).cp;
  return is_hangul_syllable(last) && syllable_final(last) == 8;
}

bool is_negation(Words words, std::size_t i) {
  const std::string_view w = words[i];
  if (w == "안" || (w.starts_with("안") && starts_with_one_of(w.substr(3), kAfterAn)) || w.starts_with("못")) {
    return true;
  }
  if (holds_any(w, kNegativeStems)) {
    if (i == 0 && w == "아니" && words.size() >= 2) return false;  // the opening 아니, ...
    if (w == "아니면") {  // X가 아니면 (unless it is X); alone it means "or"
      return i > 0 && words[i - 1].size() >= 3 && ends_with_one_of(words[i - 1], {"이", "가"});
    }
    if (w.size() < 6) return true;
    if (!is_question_after_future(words, i)) return true;
  }
  return false;
}

bool is_prohibition(Words words, std::size_t i) {
  const std::string_view w = words[i];
  const bool after_ji = i > 0 && words[i - 1].size() >= 3 && words[i - 1].ends_with("지");
  return (after_ji && starts_with_one_of(w, kProhibitions)) || w.starts_with("마세요");
}

bool is_only(std::string_view w) {
  std::string_view before;
  if (w.size() >= 9 && w.ends_with("밖에는")) {
    before = w.substr(0, w.size() - 9);
  } else if (w.size() >= 6 && (w.ends_with("밖에") || w.ends_with("밖엔"))) {
    before = w.substr(0, w.size() - 6);
  }
  return !before.empty() && !is_one_of(before, kNotOnly);
}

}  // namespace

std::optional<KoreanLexical> korean_lexical_negation(Words words, std::size_t i) {
  const std::string_view w = words[i];
  const std::size_t at = w.find("없");
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view after = w.substr(at + 3);
  if (after.find("않") != std::string_view::npos || after.find("아니") != std::string_view::npos ||
      after.find("못") != std::string_view::npos) {
    return std::nullopt;  // a doubled negation is explicit
  }
  if (at == 3 && w.starts_with("끝")) return KoreanLexical{i, 1};
  if (at == 6 && starts_with_one_of(w, kLexicalStems)) return KoreanLexical{i, 2};
  if (at == 0 && i > 0) {
    const std::string_view p = words[i - 1];
    if (p == "새" && i >= 2 && words[i - 2] == "쉴") return KoreanLexical{i - 1, 1};  // 쉴 새 없이
    return stem_before(p, i - 1);
  }
  return std::nullopt;
}

KoreanWord korean_word(Words words, std::size_t i) {
  if (korean_lexical_negation(words, i)) return KoreanWord::Lexical;
  if (is_negation(words, i) || is_prohibition(words, i)) return KoreanWord::Negation;
  const std::string_view w = words[i];
  if (holds_any(w, kShortage)) return KoreanWord::Shortage;
  if (is_only(w)) return KoreanWord::Only;
  return KoreanWord::Plain;
}

bool ends_korean_clause(Words words, std::size_t i) {
  const std::string_view w = words[i];
  if (!ends_with_one_of(w, kConnectives)) return false;
  if (w.ends_with("고") && i + 1 < words.size()) {
    const std::string_view next = words[i + 1];
    if (next.size() >= 3 && starts_with_one_of(next, {"싶", "있", "계"})) return false;  // 하고 싶다, 하고 있다
  }
  return true;
}

void KoreanCount::add(KoreanWord word, bool clause_ends_after) {
  switch (word) {
    case KoreanWord::Lexical:
    case KoreanWord::Shortage: ++count.implied; break;
    case KoreanWord::Negation:
      if (!only) ++count.explicit_;
      only = false;
      break;
    case KoreanWord::Only: only = true; break;
    case KoreanWord::Plain: break;
  }
  // X밖에 없다 negates only inside its own clause: a negation in a later clause is the sentence's.
  if (clause_ends_after) only = false;
}

NegationCount korean_count(Words words, const std::vector<bool>& clause_ends) {
  KoreanCount counter;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const bool punctuation = i < clause_ends.size() && clause_ends[i];
    counter.add(korean_word(words, i), punctuation || ends_korean_clause(words, i));
  }
  return counter.count;
}

bool korean_window_adds_negation(Words words, std::size_t a, std::size_t i) {
  const auto count = [&](std::size_t end) { return negation_count_ko(join(words.subspan(a, end - a), " ")).explicit_; };
  return count(i + 1) > count(i);
}

KoreanWindows::KoreanWindows(Words words) : words_(words), stops_(words.size()) {
  const std::size_t n = words.size();
  for (std::size_t j = 0; j < n; ++j) stops_[j] = ends_korean_clause(words, j);
  after_[0].assign(n + 1, std::nullopt);
  after_[1].assign(n + 1, std::nullopt);
  for (std::size_t j = n; j-- > 0;) {
    const KoreanWord kind = korean_word(words, j);
    for (int only = 0; only < 2; ++only) {
      if (kind == KoreanWord::Negation && only == 0) {
        after_[only][j] = j;
      } else if (!stops_[j]) {
        KoreanCount state{.only = only == 1};
        state.add(kind, false);
        after_[only][j] = after_[state.only ? 1 : 0][j + 1];
      }
    }
  }
}

std::optional<std::size_t> KoreanWindows::first_negation(std::size_t a) const {
  const std::size_t n = words_.size();
  if (a >= n) return std::nullopt;
  // The first two words count differently in a short run (a lone 아니 is a negation, an opening one is
  // not), so they are counted as the run itself.
  const unsigned one = korean_count(words_.subspan(a, 1)).explicit_;
  if (one > 0) return a;
  if (stops_[a] || a + 1 >= n) return std::nullopt;
  const Words pair = words_.subspan(a, 2);
  KoreanCount two;
  two.add(korean_word(pair, 0), false);
  two.add(korean_word(pair, 1), false);
  if (two.count.explicit_ > one) return a + 1;
  if (stops_[a + 1] || a + 2 >= n) return std::nullopt;
  return after_[two.only ? 1 : 0][a + 2];
}

}  // namespace internal

NegationCount negation_count_ko(std::string_view text) {
  const std::vector<std::string_view> words = trimmed_words(text);
  // A clause ends after a word when the gap to the next word holds a clause or sentence mark.
  std::vector<bool> clause_ends(words.size(), false);
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::size_t from = static_cast<std::size_t>(words[i].data() - text.data()) + words[i].size();
    const std::size_t to =
        i + 1 < words.size() ? static_cast<std::size_t>(words[i + 1].data() - text.data()) : text.size();
    const std::string_view gap = text.substr(from, to - from);
    clause_ends[i] = gap.find_first_of(",.!?;:\n") != std::string_view::npos ||
                     internal::contains_one_of(gap, {"。", "、", "，", "！", "？", "；", "：", "…", "—"});
  }
  return internal::korean_count(words, clause_ends);
}

}  // namespace tavro::translate
