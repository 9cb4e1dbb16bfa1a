// Term boosting: which pieces spell a term, the bonus, the choice at one step and the progress through a term.
#include "asr/term_boost.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::asr {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each enumerator is the index of its piece in vocab(), so the two lists must keep the same order.
// kV comes last and equals the number of pieces, 13.
enum : std::uint32_t { kUnk, kKo, kTlin, kCot, kLin, kKoLower, kT, kBlank, kKot, kX, kTen, kSeo, kUl, kV };

const std::vector<std::string>& vocab() {
  static const std::vector<std::string> pieces = {"<unk>", " Ko",  "tlin", " Cot",       "lin", " ko", "t",
                                                  "<blk>", " kot", " X",   "abcdefghij", " 서", "울"};
  return pieces;
}

// Scores of one step: `base` everywhere, then the given ones.
std::vector<float> scores(std::initializer_list<std::pair<std::uint32_t, float>> given, float base = 0.0f) {
  // Sized by kV, one score per piece; tokens not given score `base`.
  std::vector<float> s(kV, base);
  for (const auto& [token, score] : given) s[token] = score;
  return s;
}

TermBoost boost_of(std::initializer_list<std::string> terms) {
  // The list may go away on return: the boost stores token ids, positions and its own lower-cased
  // strings, no views of the terms.
  const std::vector<std::string> list(terms);
  return term_boost_new(list, vocab());
}

TEST(TermBoostNew, FindsEveryPieceThatSpellsTheTerm) {
  const TermBoost boost = boost_of({"  Kotlin \n"});
  ASSERT_EQ(boost.terms.size(), 1u);
  const Term& term = boost.terms[0];
  EXPECT_EQ(term.len, 7u);  // " Kotlin"
  EXPECT_THAT(term.steps[0], ElementsAre(TermStep{kKo, 3}));
  // Ordered by token id, not by length: kTlin is 2 and kT is 6, so the longer piece comes first.
  EXPECT_THAT(term.steps[3], ElementsAre(TermStep{kTlin, 7}, TermStep{kT, 4}));
  EXPECT_THAT(term.steps[4], ElementsAre(TermStep{kLin, 7}));
  EXPECT_THAT(term.steps[1], IsEmpty());
  // " ko" is in the vocabulary too but is no start, because spelling compares bytes and so
  // respects case.
  EXPECT_THAT(boost.starts, ElementsAre(kKo));
  EXPECT_THAT(boost.starts_lower, ElementsAre(" ko"));
}

TEST(TermBoostNew, SkipsWhatItCannotUse) {
  EXPECT_TRUE(boost_of({}).empty());
  EXPECT_TRUE(boost_of({" \t ", "\u3000"}).empty());               // only white space
  // "Kotlinx" can be spelled up to its "x", which shows that a partial spelling is not accepted.
  EXPECT_TRUE(boost_of({"Python", "KOTLIN", "Kotlinx"}).empty());  // pieces cannot spell them
  // Inside a multi-byte character no piece starts.
  const TermBoost seoul = boost_of({"서울"});
  ASSERT_EQ(seoul.terms.size(), 1u);
  // The space takes one byte and each of the two characters three, so the pieces end at 4 and 7.
  EXPECT_THAT(seoul.terms[0].steps[0], ElementsAre(TermStep{kSeo, 4}));
  EXPECT_THAT(seoul.terms[0].steps[1], IsEmpty());
  EXPECT_THAT(seoul.terms[0].steps[4], ElementsAre(TermStep{kUl, 7}));
}

TEST(TermBoostNew, AcceptsAtMost64TermsOfAtMost64Bytes) {
  const std::vector<std::string> pieces = {" a", "a", "<blk>"};
  // The added space counts: 63 letters make 64 bytes and fit, 64 letters make 65 and are skipped.
  const std::vector<std::string> longest = {std::string(63, 'a'), std::string(64, 'a')};
  const TermBoost lengths = term_boost_new(longest, pieces);
  ASSERT_EQ(lengths.terms.size(), 1u);
  EXPECT_EQ(lengths.terms[0].len, 64u);

  // The copies are equal on purpose: each one counts towards the limit, as terms are not made
  // distinct.
  std::vector<std::string> many(70, "Ko");
  many.insert(many.begin(), "Python");  // unspellable terms do not count
  EXPECT_EQ(term_boost_new(many, vocab()).terms.size(), 64u);
}

TEST(TermBoostBonus, StartsContinuesAndIsCapped) {
  // The first term becomes " Xabcdefghij", spelled by " X" and then the ten-letter piece.
  const TermBoost boost = boost_of({"Xabcdefghij", "Kotlin"});
  BoostProgress progress(boost);
  EXPECT_FLOAT_EQ(term_boost_bonus(progress, kX, 1), 2.5f);  // starts a term
  // 2 + 0.5·2: the two characters of " Ko" without its space.
  EXPECT_FLOAT_EQ(term_boost_bonus(progress, kKo, 2), 3.0f);
  EXPECT_FLOAT_EQ(term_boost_bonus(progress, kTen, 10), 0.0f);  // continues nothing yet
  term_boost_advance(progress, kX);
  // Term 0 is the first one given, and " X" covers its first two bytes.
  EXPECT_THAT(progress.active, ElementsAre(ActiveTerm{0, 2}));
  EXPECT_FLOAT_EQ(term_boost_bonus(progress, kTen, 10), 6.0f);  // 3 + 5 would be 8
}

TEST(TermBoostBonus, APieceThatContinuesATermGetsThreeAndHalfAPointPerCharacter) {
  const TermBoost boost = boost_of({"Kotlin"});
  BoostProgress progress(boost);
  term_boost_advance(progress, kKo);  // " Ko" of " Kotlin": "t" and "tlin" continue it
  struct Case {
    std::uint32_t token;
    std::size_t chars;
    float bonus;
  };
  // At position 3 "t" gets 3 + 0.5 and "tlin" gets 3 + 2, while "lin" fits only from position 4.
  const Case cases[] = {
      {kT, 1, 3.5f}, {kTlin, 4, 5.0f}, {kLin, 3, 0.0f},  // spells the term only from the next position on
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(term_boost_bonus(progress, c.token, c.chars), c.bonus) << vocab()[c.token];
  }
}

TEST(TermBoostAdvance, FollowsTheTermAndForgetsItWhenComplete) {
  const TermBoost boost = boost_of({"Kotlin"});
  BoostProgress progress(boost);
  term_boost_advance(progress, kKo);
  // Position 3 is the byte length of " Ko"; the "t" below moves it to 4.
  EXPECT_THAT(progress.active, ElementsAre(ActiveTerm{0, 3}));
  term_boost_advance(progress, kT);
  EXPECT_THAT(progress.active, ElementsAre(ActiveTerm{0, 4}));
  term_boost_advance(progress, kLin);  // completes " Kotlin"
  EXPECT_THAT(progress.active, IsEmpty());
  // Makes the term active again, so that the next token has something to drop.
  term_boost_advance(progress, kKo);
  term_boost_advance(progress, kCot);  // neither starts nor continues
  EXPECT_THAT(progress.active, IsEmpty());
}

TEST(TermBoostChoose, PrefersATermPieceOnlyWhenItsBonusWins) {
  const TermBoost boost = boost_of({"Kotlin"});
  const TermBoost none = boost_of({});
  struct Case {
    const char* name;
    const TermBoost* boost;
    std::vector<std::uint32_t> before;  // emitted earlier in the stretch
    std::vector<float> scores;
    std::uint32_t greedy;
    std::uint32_t chosen;
  };
  // Sums behind the cases: " Ko" as a start gets 3, so 4 + 3 = 7 beats 6, loses to 8 and ties with
  // 7. In the blank, case and prefix cases it would reach 8.9 against 6, so it is the rule and not
  // the score that keeps the greedy token. After " Ko", "tlin" reaches 3 + 5 = 8 against 6 for
  // "lin", which gets no bonus there; after " Cot" nothing is active and "tlin" stays at 3.
  const Case cases[] = {
      {"no terms", &none, {}, scores({{kCot, 6}, {kKo, 5.9f}}), kCot, kCot},
      {"a term start wins with its bonus", &boost, {}, scores({{kCot, 6}, {kKo, 4}}), kCot, kKo},
      {"a start too far behind", &boost, {}, scores({{kCot, 8}, {kKo, 4}}), kCot, kCot},
      {"a tie keeps the greedy token", &boost, {}, scores({{kCot, 7}, {kKo, 4}}), kCot, kCot},
      {"the blank is never replaced", &boost, {}, scores({{kBlank, 6}, {kKo, 5.9f}}), kBlank, kBlank},
      {"a start equal but for case", &boost, {}, scores({{kKoLower, 6}, {kKo, 5.9f}}), kKoLower, kKoLower},
      {"a start that is a prefix", &boost, {}, scores({{kKot, 6}, {kKo, 5.9f}}), kKot, kKot},
      {"a continuation wins", &boost, {kKo}, scores({{kLin, 6}, {kTlin, 3}}), kLin, kTlin},
      {"continuations only while active", &boost, {kCot}, scores({{kLin, 6}, {kTlin, 3}}), kLin, kLin},
  };
  for (const auto& c : cases) {
    // A new progress for each case, so active terms don't carry over from the one before.
    BoostProgress progress(*c.boost);
    for (const auto token : c.before) term_boost_advance(progress, token);
    EXPECT_EQ(term_boost_choose(progress, c.scores, kV, c.greedy, kBlank, vocab()), c.chosen) << c.name;
  }
}

TEST(IsSpecialPiece, IsAnAngleBracketedWordWithoutSpaces) {
  EXPECT_TRUE(is_special_piece("<blk>"));
  EXPECT_TRUE(is_special_piece("<unk>"));
  // Two bytes are too short, though both brackets are there.
  EXPECT_FALSE(is_special_piece("<>"));
  EXPECT_FALSE(is_special_piece("< a>"));
  // The leading space alone rules this out, as the piece must begin with "<".
  EXPECT_FALSE(is_special_piece(" <b>"));
}

}  // namespace
}  // namespace tavro::asr
