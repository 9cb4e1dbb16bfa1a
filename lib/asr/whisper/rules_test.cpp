// The decoding rules on small vocabularies: what each position may choose, the greedy choice, and the tests that
// stop repeating or echoing decodes.
#include "asr/whisper/rules.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::asr {
namespace {

using ::testing::ElementsAre;
using ::testing::Optional;

// Ids 0..9 text, 10 end of text, 11 no-timestamps, 12.. timestamps (t = 12, 0.02 s each), 40 ids in all.
constexpr std::uint64_t kRulesEnd = 10;
constexpr std::uint64_t kRulesT = 12;
constexpr std::size_t kRulesVocab = 40;

Rules rules_rules() {
  return {.end = kRulesEnd,
          .no_timestamps = 11,
          .timestamp_begin = kRulesT,
          .max_initial_timestamp = 5,
          .suppress = {3, 500},
          .begin_suppress = {4, kRulesEnd}};
}

std::uint64_t rules_ts(std::uint64_t steps) { return kRulesT + steps; }

// allowed: the ids still finite after the rules, for logits that favour text (so that the timestamps-first
// rule stays out of the way).
std::vector<std::uint64_t> allowed(const std::vector<std::uint64_t>& tokens) {
  std::vector<float> logits(kRulesVocab, 0.0f);
  for (std::uint64_t id = 0; id < kRulesT; ++id) logits[id] = 10.0f;
  apply_rules(logits, tokens, rules_rules());
  std::vector<std::uint64_t> ids;
  for (std::size_t id = 0; id < logits.size(); ++id) {
    if (std::isfinite(logits[id])) ids.push_back(id);
  }
  return ids;
}

std::vector<std::uint64_t> ids(std::uint64_t from, std::uint64_t to) {  // [from, to)
  std::vector<std::uint64_t> out;
  for (std::uint64_t id = from; id < to; ++id) out.push_back(id);
  return out;
}

std::vector<std::uint64_t> without(std::vector<std::uint64_t> list, std::initializer_list<std::uint64_t> gone) {
  std::erase_if(list, [&](std::uint64_t id) { return std::find(gone.begin(), gone.end(), id) != gone.end(); });
  return list;
}

TEST(ApplyRules, TheFirstTokenIsAnEarlyTimestamp) {
  EXPECT_EQ(allowed({}), ids(kRulesT, kRulesT + 6));  // <|0.00|> .. max_initial_timestamp steps; no text, no end
}

TEST(ApplyRules, TimestampsComeInPairsAndNeverGoBack) {
  struct Case {
    const char* what;
    std::vector<std::uint64_t> tokens;
    std::vector<std::uint64_t> allowed;
  };
  const std::vector<Case> cases = {
      // A lone first timestamp counts as a pair: text or the end follow.
      {"after the first timestamp", {rules_ts(0)}, without(ids(0, kRulesEnd + 1), {3})},
      {"after two timestamps", {rules_ts(0), 5, rules_ts(10), rules_ts(10)}, without(ids(0, kRulesEnd + 1), {3})},
      // A closing timestamp: the next is the same or a later timestamp, or the end.
      {"after text and a timestamp",
       {rules_ts(0), 5, rules_ts(10)},
       [] {
         auto list = ids(rules_ts(10), kRulesVocab);
         list.insert(list.begin(), kRulesEnd);
         return list;
       }()},
      // Within text, earlier timestamps and the newest one itself are gone.
      {"within text",
       {rules_ts(0), 5, rules_ts(10), rules_ts(10), 6},
       [] {
         auto list = without(ids(0, kRulesEnd + 1), {3});
         auto later = ids(rules_ts(11), kRulesVocab);
         list.insert(list.end(), later.begin(), later.end());
         return list;
       }()},
  };
  for (const auto& c : cases) EXPECT_EQ(allowed(c.tokens), c.allowed) << c.what;
}

TEST(ApplyRules, SuppressedIdsStayOffAndIdsBeyondTheLogitsAreIgnored) {
  std::vector<float> logits(kRulesVocab, 0.0f);
  for (std::uint64_t id = 0; id < kRulesT; ++id) logits[id] = 10.0f;
  apply_rules(logits, std::vector<std::uint64_t>{rules_ts(0), 1}, rules_rules());
  EXPECT_EQ(logits[3], -std::numeric_limits<float>::infinity());
  EXPECT_EQ(logits[11], -std::numeric_limits<float>::infinity());
  EXPECT_EQ(logits[4], 10.0f);  // begin_suppress only applies to the first token
}

TEST(ApplyRules, LikelyTimestampsForbidText) {
  // The timestamps' total probability beats the best text token: text goes.
  std::vector<float> logits(kRulesVocab, -30.0f);
  logits[5] = 2.0f;
  for (std::uint64_t id = kRulesT + 1; id < kRulesVocab; ++id) logits[id] = 1.0f;  // 27 timestamps of e^1 each
  apply_rules(logits, std::vector<std::uint64_t>{rules_ts(0), 5}, rules_rules());
  EXPECT_EQ(logits[5], -std::numeric_limits<float>::infinity());
  EXPECT_EQ(choose_token(logits).id, kRulesT + 1);

  // One strong text token keeps its place.
  std::vector<float> strong(kRulesVocab, -30.0f);
  strong[5] = 9.0f;
  for (std::uint64_t id = kRulesT + 1; id < kRulesVocab; ++id) strong[id] = 1.0f;
  apply_rules(strong, std::vector<std::uint64_t>{rules_ts(0), 5}, rules_rules());
  EXPECT_EQ(choose_token(strong).id, 5u);
}

TEST(ChooseToken, TakesTheLowestOfEqualMaximaAndScoresIt) {
  const std::vector<float> logits = {1.0f, 3.0f, 3.0f, 0.0f};
  const TokenChoice choice = choose_token(logits);
  EXPECT_EQ(choice.id, 1u);
  const double sum = std::exp(-2.0) + 2.0 + std::exp(-3.0);
  EXPECT_NEAR(choice.log_prob, -std::log(sum), 1e-6);

  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<float> none = {-inf, -inf};
  EXPECT_EQ(choose_token(none).id, 0u);
  EXPECT_EQ(choose_token(none).log_prob, -inf);
}

TEST(RepeatsThrice, FindsAUnitOfTwoToSixteenThreeTimesInARow) {
  struct Case {
    std::vector<std::uint64_t> tokens;
    bool repeats;
  };
  const std::vector<Case> cases = {
      {{1, 2, 1, 2, 1, 2}, true},
      {{9, 1, 2, 1, 2, 1, 2, 8}, true},
      {{1, 2, 1, 2, 1}, false},    // below 6 tokens
      {{1, 1, 1, 1, 1, 1}, true},  // "1 1" three times
      {{1, 2, 3, 1, 2, 3, 1, 2, 4}, false},
      {{5, 5, 5}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(repeats_thrice(c.tokens), c.repeats) << ::testing::PrintToString(c.tokens);
  std::vector<std::uint64_t> long_unit;
  for (int copy = 0; copy < 3; ++copy) {
    for (std::uint64_t id = 0; id < 16; ++id) long_unit.push_back(id);
  }
  EXPECT_TRUE(repeats_thrice(long_unit));
  std::vector<std::uint64_t> too_long;
  for (int copy = 0; copy < 3; ++copy) {
    for (std::uint64_t id = 0; id < 17; ++id) too_long.push_back(id);
  }
  EXPECT_FALSE(repeats_thrice(too_long));
}

TEST(TailRepeats, CutsTenCopiesToThree) {
  std::vector<std::uint64_t> same(10, 7);
  EXPECT_THAT(tail_repeats(same), Optional(7u));
  std::vector<std::uint64_t> alternating;
  for (int i = 0; i < 10; ++i) alternating.insert(alternating.end(), {1, 2});
  EXPECT_THAT(tail_repeats(alternating), Optional(14u));  // twenty tokens A B leave six
  EXPECT_FALSE(tail_repeats(std::vector<std::uint64_t>(9, 7)));
}

TEST(RestartCut, CutsARepeatOfTheFirstThreeTextTokensAfterATimestampPair) {
  const std::vector<std::uint64_t> restarted = {rules_ts(0), 1, 2, 3, 4, rules_ts(10), rules_ts(10), 1, 2, 3};
  EXPECT_THAT(restart_cut(restarted, kRulesT), Optional(6u));
  EXPECT_FALSE(
      restart_cut(std::vector<std::uint64_t>{rules_ts(0), 1, 2, 3, 4, 5, rules_ts(10), 1, 2, 3}, kRulesT));  // no pair
  EXPECT_FALSE(restart_cut(std::vector<std::uint64_t>{rules_ts(0), 1, 2, 3, rules_ts(10), rules_ts(10), 1, 2},
                           kRulesT));  // two follow
  EXPECT_FALSE(
      restart_cut(std::vector<std::uint64_t>{rules_ts(0), 1, 2, 3, rules_ts(10), rules_ts(10), 1, 2, 4}, kRulesT));
  EXPECT_FALSE(restart_cut(std::vector<std::uint64_t>{rules_ts(0), 1, 2, 3}, kRulesT));  // the first token
}

TEST(ReachesSpeechEnd, ComparesIn32BitFloats) {
  EXPECT_TRUE(reaches_speech_end(kRulesT + 220, kRulesT, 5.0f));   // 4.40 s
  EXPECT_FALSE(reaches_speech_end(kRulesT + 219, kRulesT, 5.0f));  // 4.38 s
}

TEST(Echoes, MatchTheLastRunAgainstAnyRunOfTheEarlierTokens) {
  const std::vector<std::uint64_t> earlier = {1, 2, 3, 4, 5, 6, 7};
  EXPECT_TRUE(echoes(std::vector<std::uint64_t>{9, 2, 3, 4}, earlier, 3));
  EXPECT_FALSE(echoes(std::vector<std::uint64_t>{2, 3, 4, 9}, earlier, 3));
  EXPECT_TRUE(contains_run(std::vector<std::uint64_t>{2, 3, 4, 9}, earlier, 3));
  EXPECT_FALSE(contains_run(std::vector<std::uint64_t>{2, 4, 3, 9}, earlier, 3));
  EXPECT_FALSE(echoes(std::vector<std::uint64_t>{1, 2}, earlier, 3));
}

TEST(HintJoinCopied, LooksAtTheTokensAroundEachJoin) {
  // " Kot lin , Ta vro ." with the join at the comma (2).
  const std::vector<std::uint64_t> hints = {1, 2, 3, 4, 5, 6};
  const std::vector<std::size_t> joins = {2};
  EXPECT_TRUE(hint_join_copied(std::vector<std::uint64_t>{9, 2, 3, 4}, hints, joins, true));
  EXPECT_FALSE(hint_join_copied(std::vector<std::uint64_t>{2, 3, 4, 9}, hints, joins, true));
  EXPECT_TRUE(hint_join_copied(std::vector<std::uint64_t>{2, 3, 4, 9}, hints, joins, false));
  const std::vector<std::size_t> edges = {0, 5};  // no token before 0, none after 5
  EXPECT_FALSE(hint_join_copied(std::vector<std::uint64_t>{1, 2, 5, 6}, hints, edges, false));
}

TEST(TextLoops, LooksAtTheTextOfTheLast48Tokens) {
  std::vector<std::uint64_t> looping = {1, 2, rules_ts(5), 1, 2, 1, 2};  // text 1 2 1 2 1 2 across a timestamp
  EXPECT_TRUE(text_loops(looping, kRulesT));
  EXPECT_FALSE(text_loops(std::vector<std::uint64_t>{1, 2, 3, 4, 5, 6}, kRulesT));
  // The loop lies before the last 48 tokens: not seen.
  std::vector<std::uint64_t> old_loop = {1, 2, 1, 2, 1, 2};
  for (std::uint64_t i = 0; i < 48; ++i) old_loop.push_back(rules_ts(i % 2 == 0 ? 3 : 4));
  EXPECT_FALSE(text_loops(old_loop, kRulesT));
}

}  // namespace
}  // namespace tavro::asr
