// The greedy loop over a scripted step: what it feeds the model, how it scores, and each way it stops.
#include "asr/whisper/decode.h"

#include <cmath>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::asr {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Text 0..49, end 50, no-timestamps 51, timestamps from 52 (0.02 s each) up to 30 s.
constexpr std::uint64_t kDecodeEnd = 50;
constexpr std::uint64_t kDecodeT = 52;
// 1501 timestamps cover 0 to 1500 steps of 0.02 s, both ends included, so the last one is 30.00 s.
constexpr std::size_t kDecodeVocab = kDecodeT + 1501;
constexpr float kChosen = 10.0f;

Rules decode_rules() {
  return {.end = kDecodeEnd, .no_timestamps = 51, .timestamp_begin = kDecodeT, .max_initial_timestamp = 50};
}

// decode_ts(220) is id 272 and stands for 4.40 s.
std::uint64_t decode_ts(std::uint64_t steps) { return kDecodeT + steps; }

// Script: step i answers logits with script[i] at kChosen (the end token once the script is over).
class Script {
 public:
  explicit Script(std::vector<std::uint64_t> tokens) : tokens_(std::move(tokens)) {}

  // The returned function captures this Script, so the Script must outlive it. Each call is
  // recorded in the same object, which lets a test check afterwards what the loop fed in.
  DecodeStep step() {
    return [this](std::span<const std::uint64_t> input, bool first) -> AsrResult<std::span<const float>> {
      inputs.emplace_back(input.begin(), input.end());
      firsts.push_back(first);
      // The current call is already in inputs, so its index is the size less one.
      const std::size_t i = inputs.size() - 1;
      // A failing call has been recorded by now, but it leaves logits_ untouched.
      if (fail_at && *fail_at == i) return std::unexpected(AsrError::inference("the run failed"));
      // Refilling the whole vector wipes the previous step's choice. The span returned below
      // points into it and so holds only until the next call, as DecodeStep allows.
      logits_.assign(kDecodeVocab, 0.0f);
      logits_[i < tokens_.size() ? tokens_[i] : kDecodeEnd] = kChosen;
      return std::span<const float>(logits_);
    };
  }

  // Copies, because decode_greedy reuses its input vector from step to step.
  std::vector<std::vector<std::uint64_t>> inputs;
  std::vector<bool> firsts;
  // Zero-based index of the call that fails; unset, no call fails.
  std::optional<std::size_t> fail_at;

 private:
  std::vector<std::uint64_t> tokens_;
  std::vector<float> logits_;
};

// The prompt ids fall in the timestamp range of this vocabulary, which does no harm: the loop only
// counts them and hands them to the step. prompted stays false, so the echo and loop checks are
// off.
DecodeRequest decode_plain(std::size_t max_tokens = 100, std::optional<float> speech_end = std::nullopt) {
  return {.prompt = {60, 61, 62}, .max_tokens = max_tokens, .speech_end = speech_end};
}

TEST(DecodeGreedy, FeedsThePromptThenEachTokenAndStopsAtTheEnd) {
  Script script({decode_ts(0), 7, 8, decode_ts(50)});
  auto decoding = decode_greedy(decode_rules(), decode_plain(), script.step());
  ASSERT_TRUE(decoding) << decoding.error().display();
  EXPECT_THAT(decoding->tokens, ElementsAre(decode_ts(0), 7, 8, decode_ts(50)));
  EXPECT_TRUE(decoding->ended);
  EXPECT_EQ(decoding->steps, 5u);  // the end token's step counts
  // The closing timestamp is fed in too, since only the step after it answers with the end token.
  EXPECT_THAT(script.inputs, ElementsAre(ElementsAre(60, 61, 62), ElementsAre(decode_ts(0)), ElementsAre(7),
                                         ElementsAre(8), ElementsAre(decode_ts(50))));
  EXPECT_THAT(script.firsts, ElementsAre(true, false, false, false, false));
  EXPECT_LT(decoding->log_prob_sum, 0.0f);
  // In a softmax, one logit of 10 against 1552 zeros has a probability of about 0.93, a logarithm
  // near -0.07, so five steps stay well above -1.
  EXPECT_GT(decoding->log_prob_sum, -1.0f);
}

TEST(DecodeGreedy, LimitsEndItCut) {
  Script none({});
  // With a limit of 0 the loop condition fails before the first step, so the script is never
  // called.
  auto zero = decode_greedy(decode_rules(), decode_plain(0), none.step());
  ASSERT_TRUE(zero);
  EXPECT_THAT(zero->tokens, IsEmpty());
  EXPECT_EQ(zero->steps, 0u);
  EXPECT_FALSE(zero->ended);
  EXPECT_THAT(none.inputs, IsEmpty());

  Script long_text({decode_ts(0), 1, 2, 3, 4, 5, 6, 7});
  auto capped = decode_greedy(decode_rules(), decode_plain(3), long_text.step());
  ASSERT_TRUE(capped);
  EXPECT_THAT(capped->tokens, ElementsAre(decode_ts(0), 1, 2));
  EXPECT_FALSE(capped->ended);
}

TEST(DecodeGreedy, PromptAndSampledTokensStayBelow448) {
  // The marker, 64 hint tokens, 64 earlier tokens and the three task tokens: at most 316 samples of 384 allowed.
  std::vector<std::uint64_t> tokens = {decode_ts(0)};
  // The ids cycle through 0 to 48, so a token comes back only after 49 others. A short cycle would
  // trip the repeating-tail check before the length limit, as the runs in
  // ARepeatingTailKeepsThreeCopies do.
  for (std::size_t i = 0; tokens.size() < 400; ++i) tokens.push_back(i % 49);
  Script script(tokens);
  // With 315 tokens sampled, 132 + 315 = 447 still allows a step; with 316 the sum is 448 and the
  // loop ends, well before max_tokens.
  DecodeRequest request{.prompt = std::vector<std::uint64_t>(132, 60), .max_tokens = 384};
  auto decoding = decode_greedy(decode_rules(), request, script.step());
  ASSERT_TRUE(decoding);
  EXPECT_EQ(decoding->tokens.size(), 316u);
  EXPECT_FALSE(decoding->ended);
}

TEST(DecodeGreedy, ATimestampNearTheEndOfSpeechEndsIt) {
  Script at_end({decode_ts(0), 7, decode_ts(220), decode_ts(220), 8});
  auto stopped = decode_greedy(decode_rules(), decode_plain(100, 5.0f), at_end.step());
  ASSERT_TRUE(stopped);
  EXPECT_THAT(stopped->tokens, ElementsAre(decode_ts(0), 7, decode_ts(220)));  // 4.40 s ≥ 5.0 − 0.6: kept, ended
  EXPECT_TRUE(stopped->ended);

  // One step earlier is 4.38 s, just short of the 4.40 s needed, so the decode runs on until the
  // script gives the end token.
  Script before({decode_ts(0), 7, decode_ts(219), decode_ts(219), 8});
  auto goes_on = decode_greedy(decode_rules(), decode_plain(100, 5.0f), before.step());
  ASSERT_TRUE(goes_on);
  EXPECT_THAT(goes_on->tokens, ElementsAre(decode_ts(0), 7, decode_ts(219), decode_ts(219), 8));

  // The first timestamp alone never ends it, however late the speech ends.
  Script first({decode_ts(0), 7});
  // 0.00 s already lies past 0.1 - 0.6, so only the two-token condition keeps the decode going
  // here.
  auto early = decode_greedy(decode_rules(), decode_plain(100, 0.1f), first.step());
  ASSERT_TRUE(early);
  EXPECT_THAT(early->tokens, ElementsAre(decode_ts(0), 7));
}

TEST(DecodeGreedy, ARestartOfTheTextIsCutWhenTheSpeechEndIsKnown) {
  const std::vector<std::uint64_t> tokens = {decode_ts(0), 1, 2, 3, 4, decode_ts(10), decode_ts(10), 1, 2, 3, 4};
  Script known(tokens);
  // Speech ending at 29 s is far beyond the 0.20 s timestamps, so the timestamp stop cannot fire
  // and the restart check is what cuts.
  auto cut = decode_greedy(decode_rules(), decode_plain(100, 29.0f), known.step());
  ASSERT_TRUE(cut);
  EXPECT_THAT(cut->tokens, ElementsAre(decode_ts(0), 1, 2, 3, 4, decode_ts(10)));
  EXPECT_TRUE(cut->ended);

  Script unknown(tokens);
  // Without a speech end the restart check is not run, and the same tokens come through whole.
  auto whole = decode_greedy(decode_rules(), decode_plain(), unknown.step());
  ASSERT_TRUE(whole);
  EXPECT_THAT(whole->tokens, ElementsAreArray(tokens));
}

TEST(DecodeGreedy, ARepeatingTailKeepsThreeCopies) {
  std::vector<std::uint64_t> same = {decode_ts(0)};
  same.insert(same.end(), 12, 7);
  Script ten(same);
  auto cut = decode_greedy(decode_rules(), decode_plain(), ten.step());
  ASSERT_TRUE(cut);
  EXPECT_THAT(cut->tokens, ElementsAre(decode_ts(0), 7, 7, 7));
  EXPECT_FALSE(cut->ended);
  // The opening timestamp and ten 7s make 11 steps. The check fires on the tenth 7 and drops seven
  // of them, but the step count is not reduced.
  EXPECT_EQ(cut->steps, 11u);

  std::vector<std::uint64_t> alternating = {decode_ts(0)};
  for (int i = 0; i < 12; ++i) alternating.insert(alternating.end(), {1, 2});
  Script pairs(alternating);
  auto six = decode_greedy(decode_rules(), decode_plain(), pairs.step());
  ASSERT_TRUE(six);
  // The repeated unit may be longer than one token: three copies of the pair "1 2" stay.
  EXPECT_THAT(six->tokens, ElementsAre(decode_ts(0), 1, 2, 1, 2, 1, 2));
  EXPECT_FALSE(six->ended);
}

TEST(DecodeGreedy, APromptedDecodeStopsWhenItEchoesTheEarlierSentence) {
  const std::vector<std::uint64_t> tokens = {decode_ts(0), 22, 23, 24, 25, 26, 27, 28, decode_ts(40)};
  DecodeRequest prompted = decode_plain();
  prompted.prompted = true;
  // Eight tokens, of which the loop compares the last min(6, 8) = 6, that is 22 to 27.
  prompted.earlier = {20, 21, 22, 23, 24, 25, 26, 27};
  Script echo(tokens);
  auto stopped = decode_greedy(decode_rules(), prompted, echo.step());
  ASSERT_TRUE(stopped);
  // The decode stops as soon as 27 completes the echo, so 28 is never sampled. The echoed tokens
  // stay in the result, which is marked as cut.
  EXPECT_THAT(stopped->tokens, ElementsAre(decode_ts(0), 22, 23, 24, 25, 26, 27));
  EXPECT_FALSE(stopped->ended);

  // The same script with an unprompted request skips the echo check and reaches the end token.
  Script free_run(tokens);
  auto whole = decode_greedy(decode_rules(), decode_plain(), free_run.step());
  ASSERT_TRUE(whole);
  EXPECT_THAT(whole->tokens, ElementsAreArray(tokens));
  EXPECT_TRUE(whole->ended);
}

TEST(DecodeGreedy, APromptedDecodeStopsWhenItCopiesTheHintsAcrossAJoin) {
  DecodeRequest prompted = decode_plain();
  prompted.prompted = true;
  prompted.hints = {30, 31, 32, 33, 34};
  // The script copies 31 32 33, the hints at indexes 1 to 3, a run that lies around position 2.
  prompted.joins = {2};
  Script copy({decode_ts(0), 5, 31, 32, 33, 6});
  auto stopped = decode_greedy(decode_rules(), prompted, copy.step());
  ASSERT_TRUE(stopped);
  EXPECT_THAT(stopped->tokens, ElementsAre(decode_ts(0), 5, 31, 32, 33));
  EXPECT_FALSE(stopped->ended);
}

TEST(DecodeGreedy, APromptedDecodeStopsOnATextLoop) {
  DecodeRequest prompted = decode_plain();
  prompted.prompted = true;
  // One hint that the script never samples, no joins and no earlier sentence leave the text loop
  // as the only prompted check that can fire.
  prompted.hints = {30};
  Script loop({decode_ts(0), 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3});
  auto stopped = decode_greedy(decode_rules(), prompted, loop.step());
  ASSERT_TRUE(stopped);
  EXPECT_EQ(stopped->tokens.size(), 10u);  // the third copy of "1 2 3" completes a loop of 9
  EXPECT_FALSE(stopped->ended);
}

TEST(DecodeGreedy, AStepErrorEndsTheDecode) {
  Script failing({decode_ts(0), 7});
  // The first step succeeds and samples a timestamp; the second fails, and the caller gets the
  // error in place of the partial result.
  failing.fail_at = 1;
  auto decoding = decode_greedy(decode_rules(), decode_plain(), failing.step());
  ASSERT_FALSE(decoding);
  EXPECT_EQ(decoding.error().display(), "inference failed: the run failed");
}

TEST(DecodePrompt, PutsTheMarkerHintsAndEarlierSentenceBeforeTheTask) {
  // decode_prompt compares the context's language with the middle entry, 101.
  const std::uint64_t task[] = {100, 101, 102};
  const std::uint64_t hints[] = {7, 8};
  const std::size_t joins[] = {1};
  const PromptContext same{.language = 101, .tokens = {20, 21}};
  const PromptContext other{.language = 105, .tokens = {20, 21}};

  const auto full = decode_prompt(task, 99, hints, joins, same, true, 40, 2.5f);
  EXPECT_THAT(full.prompt, ElementsAre(99, 7, 8, 20, 21, 100, 101, 102));
  EXPECT_TRUE(full.prompted);
  EXPECT_THAT(full.earlier, ElementsAre(20, 21));
  EXPECT_THAT(full.joins, ElementsAre(1));
  EXPECT_EQ(full.max_tokens, 40u);
  EXPECT_EQ(full.speech_end, 2.5f);

  // An earlier sentence of another language does not count.
  const auto foreign = decode_prompt(task, 99, {}, {}, other, true, 40, std::nullopt);
  // The hints are empty as well, so the marker alone does not make the decode prompted.
  EXPECT_THAT(foreign.prompt, ElementsAre(100, 101, 102));
  EXPECT_FALSE(foreign.prompted);
  EXPECT_THAT(foreign.earlier, IsEmpty());

  // Hints and a matching sentence are present in both calls; the first turns prompting off and the
  // second has no marker token, and either is enough to leave the task alone.
  EXPECT_THAT(decode_prompt(task, 99, hints, joins, same, false, 40, std::nullopt).prompt, ElementsAre(100, 101, 102));
  EXPECT_THAT(decode_prompt(task, std::nullopt, hints, joins, same, true, 40, std::nullopt).prompt,
              ElementsAre(100, 101, 102));
  EXPECT_FALSE(decode_prompt(task, 99, hints, joins, same, false, 40, std::nullopt).prompted);
}

}  // namespace
}  // namespace tavro::asr
