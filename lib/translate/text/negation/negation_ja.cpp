// Japanese negation: ない, ません, ずに, なし, だめ, 禁止 ...; the double negations of obligation
// (行かないと、だめ) pair up into one implied meaning, tag questions (じゃないですか) are implied, and
// words that only hold な or ない (少ない, すみません, かもしれない) are taken out first.
#include <array>

#include "translate/internal/chars.h"
#include "translate/text/negation/negation.h"

namespace tavro::translate {
namespace {

constexpr auto kTagQuestions = std::to_array<std::string_view>({
    "じゃないですか",
    "ではないですか",
    "じゃありませんか",
    "ではありませんか",
    "じゃないでしょうか",
    "ではないでしょうか",
    "じゃないか",
    "ではないか",
    "無理",
});

constexpr auto kNotNegative = std::to_array<std::string_view>({
    "少な",
    "危な",
    "まもなく",
    "間もなく",
    "はなし",
    "おさな",
    "ぎこちな",
    "せつな",
    "切な",
    "つまらな",
    "もったいな",
    "勿体な",
    "きたな",
    "汚な",
    "すみません",
    "すいません",
    "申し訳ありません",
    "申し訳ございません",
    "申し訳ない",
    "なければならない",
    "なければなりません",
    "なければいけない",
    "なければいけません",
    "なくてはならない",
    "なくてはなりません",
    "なくてはいけない",
    "なくてはいけません",
    "ないといけない",
    "ないといけません",
    "なきゃ",
    "なくちゃ",
    "しれない",
    "しれません",
    "違いない",
    "違いありません",
});

constexpr auto kStems = std::to_array<std::string_view>({
    "ない",
    "なかっ",
    "なく",
    "なけれ",
    "ません",
    "ずに",
    "せず",
    "無い",
    "無く",
    "無かっ",
    "なし",
    "無し",
    "いいえ",
    "だめ",
    "禁止",
});

// What may follow ないと when it quotes (…ないと思う) rather than states a condition.
constexpr auto kQuotative = std::to_array<std::string_view>({
    "思", "おも", "言", "い", "考", "聞", "き", "書", "伝", "信", "分", "わか",
    "感", "見",   "判", "約", "答", "説", "話", "述", "主", "は", "も", "の",
});

struct Position {
  std::size_t at;
  std::size_t size;
};

std::vector<Position> stem_positions(std::string_view t) {
  std::vector<Position> out;
  for (std::size_t at = 0; at < t.size();) {
    std::size_t best = 0;
    for (std::string_view stem : kStems) {
      if (stem.size() > best && t.substr(at).starts_with(stem)) best = stem.size();
    }
    if (best == 0) {
      ++at;
      continue;
    }
    out.push_back({at, best});
    at += best;
  }
  return out;
}

// The end of the sentence around a position: the first terminator at or after it. Positions are asked in
// order, so one found terminator serves every position before it.
class SentenceEnds {
 public:
  explicit SentenceEnds(std::string_view text) : text_(text) {}

  std::size_t at_or_after(std::size_t from) {
    if (from < searched_from_ || from > end_) {
      searched_from_ = from;
      end_ = text_.size();
      for (std::size_t at = from; at < text_.size(); ++at) {
        const std::string_view rest = text_.substr(at);
        if (rest[0] == '\n' || rest[0] == '!' || rest[0] == '?' || rest.starts_with("。") || rest.starts_with("！") ||
            rest.starts_with("？")) {
          end_ = at;
          break;
        }
      }
    }
    return end_;
  }

 private:
  std::string_view text_;
  std::size_t searched_from_ = 1;
  std::size_t end_ = 0;
};

// The first unpaired position at or after an index, with paths halved so that long runs of paired
// positions are crossed once.
class Unpaired {
 public:
  explicit Unpaired(std::size_t n) : next_(n + 1) {
    for (std::size_t i = 0; i <= n; ++i) next_[i] = i;
  }
  std::size_t first_from(std::size_t i) {
    while (next_[i] != i) {
      next_[i] = next_[next_[i]];
      i = next_[i];
    }
    return i;
  }
  void pair(std::size_t i) { next_[i] = i + 1; }
  bool paired(std::size_t i) const { return next_[i] != i; }

 private:
  std::vector<std::size_t> next_;
};

}  // namespace

NegationCount negation_count_ja(std::string_view text) {
  std::string t(text);
  internal::replace_all(t, "ダメ", "だめ");
  internal::replace_all(t, "ないかもしれ", "ない・もしれ");  // ないかもしれない keeps its first ない only
  unsigned tags = 0;
  for (std::string_view phrase : kTagQuestions) tags += static_cast<unsigned>(internal::mask_with_dot(t, phrase));
  for (std::string_view phrase : kNotNegative) internal::mask_with_dot(t, phrase);

  const std::string_view s(t);
  const std::vector<Position> positions = stem_positions(s);
  const std::size_t n = positions.size();
  Unpaired unpaired(n);
  SentenceEnds ends(s);
  unsigned pairs = 0;
  for (std::size_t p = 0; p < n; ++p) {
    if (unpaired.paired(p)) continue;
    const std::string_view here = s.substr(positions[p].at);
    if (here.starts_with("ないと")) {
      const std::string_view follows = here.substr(std::string_view("ないと").size());
      if (!follows.empty() && !follows.starts_with(",") && !follows.starts_with("、") && follows.size() >= 3 &&
          internal::starts_with_one_of(follows, kQuotative)) {
        continue;  // 来ないと思う: a negation, quoted
      }
    } else if (!here.starts_with("なければ") && !here.starts_with("なくては")) {
      continue;
    }
    const std::size_t end = ends.at_or_after(positions[p].at);
    const std::size_t q = unpaired.first_from(p + 1);
    if (q < n && positions[q].at < end) {
      unpaired.pair(p);
      unpaired.pair(q);
      ++pairs;
    }
  }
  return {static_cast<unsigned>(n) - 2 * pairs, pairs + tags};
}

}  // namespace tavro::translate
