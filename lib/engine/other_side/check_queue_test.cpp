// Queued checks through the real check thread with a scripted model: which lines are joined, the held line's
// id, outcomes thrown away for dropped ids, and the verdict on a cloud sentence with its log line.
#include "engine/other_side/check_queue.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/log.h"
#include "engine/testing/scripted_check.h"

namespace tavro::engine {
namespace {

using testing::CheckScript;
using testing::filled;
using testing::ScriptedCheck;

// Runs the queue against a scripted model and a manual clock. The script is shared with the model,
// so markers set in a test body still reach it after construction.
class QueueTest : public ::testing::Test {
 protected:
  QueueTest()
      : script(std::make_shared<CheckScript>()),
        owned(std::make_unique<ReverseCheck>(reverse_check_new(std::make_unique<ScriptedCheck>(script, &clock),
                                                               translate::pack_by_code("ko-en").value(), runtime::Cpu{},
                                                               clock))),
        state(*owned) {
    // check_hold refuses other values, so the held line test depends on this.
    state.runs_on = RunsOn::CpuInsteadOfGpu;
  }

  // hold_back / let_go: lines queue up behind a job that seems out, then go as one when it is gone.
  void hold_back() { state.pending = PendingJob{.kind = PendingKind::Queued}; }
  // Nothing is working on the made-up pending job, so it is cleared first; check_next starts no
  // job while one is set.
  std::vector<CheckOutcome> let_go() {
    state.pending.reset();
    return check_outcomes_take(state, true);
  }

  // The order of these members matters: the clock and the script must exist before the check is
  // built from them, and `state` refers into `owned`. Destruction runs the other way, so the check
  // goes before its clock.
  base::ManualClock clock;
  std::shared_ptr<CheckScript> script;
  std::unique_ptr<ReverseCheck> owned;
  ReverseCheck& state;
};

// Covers both ways to qualify for joining, by length and by a low threshold, and the size limit.
// The sizes expected are those of the audio sent to be identified, gaps included.
TEST_F(QueueTest, LinesAreJoinedWhenLongOrDoubtfulUpToTwentyEightSeconds) {
  struct Line {
    std::size_t samples;
    float threshold;
  };
  struct Case {
    const char* name;
    std::vector<Line> lines;
    std::vector<std::size_t> job_sizes;  // the stretches identified first, one per job
  };
  // The sums: 64000 + 8000 + 64000 is 136000; three lines of 16000 with two gaps make 64000;
  // 220000 + 8000 + 220000 reaches 448000 exactly, so the line of 50000 goes by itself.
  const std::vector<Case> cases = {
      {"two short sure lines are never joined", {{32000, 0.8f}, {32000, 0.8f}}, {32000, 32000}},
      {"two long lines are joined with a gap", {{64000, 0.8f}, {64000, 0.8f}}, {136000}},
      {"short doubtful lines are joined", {{16000, 0.5f}, {16000, 0.5f}, {16000, 0.5f}}, {64000}},
      {"joining stops before 448,000", {{220000, 0.8f}, {220000, 0.8f}, {50000, 0.8f}}, {448000, 50000}},
      {"a short sure line after a long one is not joined", {{64000, 0.8f}, {32000, 0.8f}}, {64000, 32000}},
  };
  // The markers 1 to 3 match the fill values given to the lines below, at most three in a case.
  for (float marker = 1.0f; marker <= 3.0f; marker += 1.0f) {
    script->markers[marker] = {.guess = asr::LanguageGuess{"ko", 0.9f}, .words = {{.text = " 네"}}};
  }
  for (const Case& c : cases) {
    // The script outlives each case, so sizes from the case before would otherwise be counted
    // again.
    script->detect_sizes.clear();
    hold_back();
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      // Each call tries to start a job; the pretended pending one keeps the first line from
      // leaving before its neighbours are queued.
      check_queue_line(state, filled(c.lines[i].samples, static_cast<float>(i + 1)), c.lines[i].threshold);
    }
    let_go();
    EXPECT_EQ(script->detect_sizes, c.job_sizes) << c.name;
    EXPECT_TRUE(state.queue.empty()) << c.name;
  }
}

// Only the first line's id gets an outcome. The second is reachable through other_ids alone, so a
// caller that ignored them would wait for it in vain.
TEST_F(QueueTest, AJoinedJobCarriesItsSpansAndOneOutcomeForAllItsLines) {
  script->markers[2.0f] = {.guess = asr::LanguageGuess{"ko", 0.9f}, .words = {{.text = " 둘"}}};
  hold_back();
  const std::uint64_t first = check_queue_line(state, filled(64000, 1.0f), 0.8f);
  // This line qualifies through its length as well as its threshold, and the first through its
  // length.
  const std::uint64_t second = check_queue_line(state, filled(64000, 2.0f), 0.5f);
  std::vector<CheckOutcome> outcomes = let_go();
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].id, first);
  const auto* joined = std::get_if<CheckOutcome::Joined>(&outcomes[0].value);
  ASSERT_NE(joined, nullptr);
  EXPECT_EQ(joined->language, "ko");
  EXPECT_EQ(joined->other_ids, std::vector<std::uint64_t>{second});
  // The joined stretch was heard once, then transcribed once: spans (0, 64,000) and (72,000, 136,000).
  EXPECT_EQ(script->detect_sizes, std::vector<std::size_t>{136000});
  EXPECT_EQ(script->transcribes, 1);
}

TEST_F(QueueTest, AJoinedStretchThatFailsIsCheckedSpanBySpan) {
  script->markers[1.0f] = {.guess = asr::LanguageGuess{"ko", 0.9f}, .words = {{.text = " 하나"}}};
  script->markers[2.0f] = {.guess = asr::LanguageGuess{"en", 0.9f}};
  hold_back();
  const std::uint64_t first = check_queue_line(state, filled(64000, 1.0f), 0.8f);
  const std::uint64_t second = check_queue_line(state, filled(64000, 2.0f), 0.8f);
  std::vector<CheckOutcome> outcomes = let_go();
  // The joined stretch is tried first, 136000 samples, then each span by itself without the gap.
  // That makes two results for two ids, so the outcomes are separate again and in queue order.
  EXPECT_EQ(script->detect_sizes, (std::vector<std::size_t>{136000, 64000, 64000}));
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_EQ(outcomes[0].id, first);
  ASSERT_TRUE(std::holds_alternative<CheckOutcome::OtherSide>(outcomes[0].value));
  EXPECT_EQ(outcomes[1].id, second);
  EXPECT_TRUE(std::holds_alternative<CheckOutcome::NotOtherSide>(outcomes[1].value));
}

// Follows a hold through its three ends: claimed by the same audio, dropped for other audio, and
// dropped for another threshold.
TEST_F(QueueTest, AHeldLineKeepsItsIdForTheSameAudioAndIsDroppedForOther) {
  script->markers[1.0f] = {.guess = asr::LanguageGuess{"ko", 0.9f}, .words = {{.text = " 네"}}};
  const auto samples = filled(32000, 1.0f);
  ASSERT_TRUE(check_hold(state, samples, 0.8f));
  ASSERT_TRUE(state.held);
  const std::uint64_t held = state.held->id;
  // Its outcome waits while it is held.
  EXPECT_TRUE(check_outcomes_take(state, true).empty());
  // Claiming the hold queues nothing new. The outcome kept back by the take above is simply
  // released by the next one.
  EXPECT_EQ(check_queue_line(state, samples, 0.8f), held);
  EXPECT_TRUE(state.queue.empty());
  std::vector<CheckOutcome> outcomes = check_outcomes_take(state, true);
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].id, held);

  // Other audio: the held outcome is thrown away, the new line gets its own id.
  ASSERT_TRUE(check_hold(state, samples, 0.8f));
  // The id has to be read now, because the next call to check_queue_line clears state.held.
  const std::uint64_t dropped = state.held->id;
  const std::uint64_t fresh = check_queue_line(state, filled(32000, 2.0f), 0.8f);
  EXPECT_NE(fresh, dropped);
  outcomes = check_outcomes_take(state, true);
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].id, fresh);
  // An id leaves this list together with its discarded outcome, so the list does not grow with
  // each dropped hold.
  EXPECT_TRUE(state.dropped_ids.empty());

  // The same audio at another threshold is other audio too.
  ASSERT_TRUE(check_hold(state, samples, 0.8f));
  const std::uint64_t first_threshold = state.held->id;
  EXPECT_NE(check_queue_line(state, samples, 0.5f), first_threshold);
  // The id is still listed here because no take has met its outcome yet.
  EXPECT_EQ(state.dropped_ids, std::vector<std::uint64_t>{first_threshold});
  (void)check_outcomes_take(state, true);
  // Holding is for a CPU standing in for a GPU only.
  state.runs_on = RunsOn::Cpu;
  // The take above emptied the queue and the hold has ended, so neither of these explains the
  // refusal.
  EXPECT_FALSE(check_hold(state, samples, 0.8f));
}

// Drives each verdict through the whole path, from queueing to the log line, and checks which
// words survive.
TEST_F(QueueTest, ANamedSentenceIsPaddedToNineteenSecondsAndJudged) {
  struct Case {
    const char* name;
    std::vector<asr::TimedWord> device;
    std::optional<float> score;
    bool fails;
    const char* verdict;
    bool keeps_device;
  };
  const std::vector<asr::TimedWord> cloud{{.text = " Hello,"}, {.text = " World!"}};
  // The scores -0.30 and -0.31 sit on either side of the sure bound, which is inclusive. The text
  // " ..." has no letters or digits, so it folds to nothing and counts as silence despite its good
  // score.
  const std::vector<Case> cases = {
      {"same despite case and punctuation",
       {{.text = " hello"}, {.text = " world."}},
       -0.1f,
       false,
       "the cloud's words (the device heard the same)",
       false},
      {"heard nothing", {{.text = " ..."}}, -0.1f, false, "the cloud's words (the device heard nothing)", false},
      {"sure at -0.30", {{.text = " yellow"}}, -0.30f, false, "the device's words (sure at -0.30)", true},
      {"unsure at -0.31",
       {{.text = " yellow"}},
       -0.31f,
       false,
       "the cloud's words (the device unsure at -0.31)",
       false},
      {"unscored",
       {{.text = " yellow"}},
       std::nullopt,
       false,
       "the cloud's words (the device's words unscored)",
       false},
      {"failed", {}, std::nullopt, true, "the cloud's words (the device's pass failed)", false},
  };
  for (const Case& c : cases) {
    // A fresh capture per case, set up before the check runs, so exactly one line is expected in
    // it.
    base::LogCapture log;
    script->markers[1.0f] = {.words = c.device, .score = c.score, .transcribe_fails = c.fails};
    script->detect_sizes.clear();
    // The 16000 samples given here are one second; the model must see them padded to 304000.
    const std::uint64_t id = check_queue_sentence(state, "en", cloud, filled(16000, 1.0f));
    std::vector<CheckOutcome> outcomes = check_outcomes_take(state, true);
    ASSERT_EQ(outcomes.size(), 1u) << c.name;
    EXPECT_EQ(outcomes[0].id, id);
    const auto* kept = std::get_if<CheckOutcome::OtherSide>(&outcomes[0].value);
    ASSERT_NE(kept, nullptr) << c.name;
    EXPECT_EQ(kept->language, "en");
    // Even the failed case must hold words, not an error, since the cloud's words stand in.
    ASSERT_TRUE(kept->words) << c.name;
    EXPECT_EQ(*kept->words, c.keeps_device ? c.device : cloud) << c.name;
    EXPECT_EQ(log.lines(), std::vector<std::string>{std::string("tavro-engine: a sentence Boost named en, handed over "
                                                                "on the CPU: ") +
                                                    c.verdict})
        << c.name;
    EXPECT_TRUE(script->detect_sizes.empty()) << c.name;  // the named language is not identified
    // Guards the back() below, which is undefined on an empty vector.
    ASSERT_FALSE(script->transcribe_sizes.empty());
    // These sizes are not cleared between cases, so only the last entry belongs to this one.
    EXPECT_EQ(script->transcribe_sizes.back(), kNamedSentence) << c.name;
    // The stored sentence must be consumed on each verdict, the failed one included.
    EXPECT_TRUE(state.sentences.empty());
  }
}

TEST_F(QueueTest, TheNamedLanguageReachesTheLogOnlyAsAShortTag) {
  // The line break and the angle brackets vanish without a replacement, so the letters on both
  // sides close up.
  EXPECT_EQ(sentence_log_line("ko\n<script>", CheckVerdict{CheckVerdict::kSame, 0}),
            "a sentence Boost named koscript, handed over on the CPU: the cloud's words (the device heard the same)");
  // The tag may hold 35 characters, so a run of 36 must not be found.
  EXPECT_EQ(sentence_log_line(std::string(100, 'a'), CheckVerdict{CheckVerdict::kSame, 0}).find(std::string(36, 'a')),
            std::string::npos);
}

// Both rounds fail alike with no heard transcript between them, so the flag set by the first is
// still up in the second.
TEST_F(QueueTest, AFailedTranscriptionOfAHeldLineCarriesItsErrorOnlyTheFirstTime) {
  script->markers[1.0f] = {.guess = asr::LanguageGuess{"ko", 0.9f}, .transcribe_fails = true};
  std::vector<std::optional<asr::AsrError>> errors;
  for (int i = 0; i < 2; ++i) {
    check_queue_line(state, filled(16000, 1.0f), 0.8f);
    std::vector<CheckOutcome> outcomes = check_outcomes_take(state, true);
    ASSERT_EQ(outcomes.size(), 1u);
    const auto* other = std::get_if<CheckOutcome::OtherSide>(&outcomes[0].value);
    ASSERT_NE(other, nullptr);
    // The second failure is still reported as one; only its error is left empty.
    ASSERT_FALSE(other->words);
    errors.push_back(other->words.error().error);
  }
  EXPECT_TRUE(errors[0]);
  EXPECT_FALSE(errors[1]);
  EXPECT_TRUE(state.transcript_failed);
}

}  // namespace
}  // namespace tavro::engine
