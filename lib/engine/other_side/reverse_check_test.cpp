// The other side's device check: the rules of a finished check on the manual clock, the budget, checks on the
// listening thread, and the real "reverse-check" thread with a scripted check model: the model's trip there
// and back, a thread that throws mid-job, and a session stop that gives up on a running job.
#include "engine/other_side/reverse_check.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/log.h"
#include "base/testing/eventually.h"
#include "base/thread.h"
#include "engine/other_side/check_queue.h"
#include "engine/testing/scripted_check.h"

namespace tavro::engine {
namespace {

using namespace std::chrono_literals;
using testing::CheckScript;
using testing::filled;
using testing::ScriptedCheck;

bool check_thread_live() {
  const auto names = base::live_thread_names();
  return std::find(names.begin(), names.end(), "reverse-check") != names.end();
}

class ReverseCheckTest : public ::testing::Test {
 protected:
  ReverseCheckTest()
      : script(std::make_shared<CheckScript>()),
        owned(std::make_unique<ReverseCheck>(reverse_check_new(std::make_unique<ScriptedCheck>(script, &clock),
                                                               translate::pack_by_code("ko-en").value(),
                                                               runtime::Cuda{}, clock))),
        state(*owned) {
    state.stop = &stop;
  }
  ~ReverseCheckTest() override {
    owned.reset();
    EXPECT_TRUE(base::testing::eventually([] { return !check_thread_live(); }));
  }

  base::ManualClock clock;
  base::StopFlag stop{false};
  testing::HoldGate gate;  // outlives a thread given up on, which may still be leaving it
  std::shared_ptr<CheckScript> script;
  std::unique_ptr<ReverseCheck> owned;
  ReverseCheck& state;
};

TEST_F(ReverseCheckTest, StartsWithNothingKnownAndTheRunsOnOfItsAccelerator) {
  EXPECT_EQ(state.pack.source, "ko");
  EXPECT_EQ(state.runs_on, RunsOn::Gpu);
  EXPECT_EQ(state.budget.level, 1.0);
  EXPECT_EQ(state.budget.refilled_at, clock.now());
  EXPECT_TRUE(state.prompt_applied);
  EXPECT_FALSE(state.has_channel);
  EXPECT_EQ(state.probe.answer, 2);
  EXPECT_EQ(other_side_languages(state), (std::vector<std::string>{"ko"}));
  state.pack_origin = PackOrigin::Found;
  EXPECT_TRUE(other_side_languages(state).empty());
  std::optional<translate::LanguagePack> pack = translate::pack_by_code("ko-en");
  ASSERT_TRUE(pack);
  EXPECT_EQ(reverse_check_new(nullptr, *pack, runtime::Cpu{}, clock).runs_on, RunsOn::Cpu);
}

TEST_F(ReverseCheckTest, OnlyAGpuCheckSlowerThanOneAndAHalfSecondsPauses) {
  struct Case {
    const char* name;
    RunsOn runs_on;
    base::Duration took;
    bool pauses;
  };
  const std::vector<Case> cases = {
      {"exactly 1.5 s", RunsOn::Gpu, 1500ms, false},
      {"1.5 s and 1 ns", RunsOn::Gpu, 1500ms + 1ns, true},
      {"on the CPU", RunsOn::Cpu, 5s, false},
      {"on the CPU instead of a GPU", RunsOn::CpuInsteadOfGpu, 5s, false},
  };
  for (const Case& c : cases) {
    state.paused_until.reset();
    state.runs_on = c.runs_on;
    const base::SteadyTime started = clock.now();
    check_record(state, started, std::nullopt, c.took, std::nullopt);
    if (c.pauses) {
      ASSERT_TRUE(state.paused_until) << c.name;
      EXPECT_EQ(*state.paused_until, started + c.took + 20s) << c.name;
    } else {
      EXPECT_FALSE(state.paused_until) << c.name;
    }
  }
}

TEST_F(ReverseCheckTest, ThreeDifferentEmptyStretchesForgetTheOtherSideButOneStretchCountsOnce) {
  const base::SteadyTime started = clock.now();
  EXPECT_EQ(check_record(state, started, "ko", 200ms, std::nullopt), CheckAnswer::other_side("ko"));
  ASSERT_TRUE(state.last_heard);
  EXPECT_EQ(*state.last_heard, started + 200ms);

  const AudioFingerprint same = audio_fingerprint(filled(16000, 1.0f));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(check_record(state, started, std::nullopt, 1ms, same), CheckAnswer::not_other_side());
  }
  EXPECT_EQ(state.empty_count, 1u);
  EXPECT_TRUE(state.last_heard);
  // Without a fingerprint an empty check counts nothing.
  check_record(state, started, std::nullopt, 1ms, std::nullopt);
  EXPECT_EQ(state.empty_count, 1u);

  check_record(state, started, std::nullopt, 1ms, audio_fingerprint(filled(16000, 2.0f)));
  EXPECT_TRUE(state.last_heard);
  check_record(state, started, std::nullopt, 1ms, audio_fingerprint(filled(16000, 3.0f)));
  EXPECT_FALSE(state.last_heard);
  EXPECT_EQ(state.empty_count, 0u);
}

TEST_F(ReverseCheckTest, ASpentBudgetRefusesChecksUntilItRefillsAtFivePercent) {
  CheckBudget budget{.level = -0.075, .refilled_at = clock.now()};
  clock.advance(1s);
  EXPECT_FALSE(check_budget_refill(budget, clock.now()));  // -0.025
  clock.advance(1s);
  EXPECT_TRUE(check_budget_refill(budget, clock.now()));
  EXPECT_NEAR(budget.level, 0.025, 1e-9);
  clock.advance(std::chrono::hours(1));
  EXPECT_TRUE(check_budget_refill(budget, clock.now()));
  EXPECT_EQ(budget.level, 1.0);
  // An earlier instant neither refills nor moves the refill time back.
  const base::SteadyTime refilled = budget.refilled_at;
  budget.level = 0.5;
  check_budget_refill(budget, refilled - 10s);
  EXPECT_EQ(budget.level, 0.5);
  EXPECT_EQ(budget.refilled_at, refilled);
}

TEST_F(ReverseCheckTest, AStretchUnderOneSecondIsNeverChecked) {
  script->markers[1.0f] = {.guess = asr::LanguageGuess{"ko", 0.9f}};
  EXPECT_EQ(device_words(state, filled(15999, 1.0f)), std::nullopt);
  EXPECT_EQ(device_check_doubtful(state, filled(15999, 1.0f)), std::nullopt);
  EXPECT_EQ(script->detects, 0);
  EXPECT_EQ(device_words(state, filled(16000, 1.0f)), std::optional<std::string>("ko"));
  EXPECT_EQ(script->detects, 1);
}

TEST_F(ReverseCheckTest, DoubtfulLinesAreHeardAtHalfAndTheCpuRemembersItsGuess) {
  script->markers[1.0f] = {.guess = asr::LanguageGuess{"ko-KR", 0.6f}};
  state.runs_on = RunsOn::Cpu;
  const auto samples = filled(16000, 1.0f);
  EXPECT_EQ(device_words(state, samples), std::nullopt);
  ASSERT_TRUE(state.sync_result);
  EXPECT_EQ(state.sync_result->fingerprint, audio_fingerprint(samples));
  ASSERT_TRUE(state.sync_result->guess);
  EXPECT_EQ(state.sync_result->guess->code, "ko-KR");
  EXPECT_EQ(device_check_doubtful(state, samples), std::optional<std::string>("ko"));
}

TEST_F(ReverseCheckTest, TheModelTravelsToTheCheckThreadAndBack) {
  script->markers[1.0f] = {.guess = asr::LanguageGuess{"ko", 0.9f}, .latency = 2s};
  const auto samples = filled(64000, 1.0f);
  const base::SteadyTime started = clock.now();
  ASSERT_TRUE(spawn_reverse_check(state, samples, started, true, {CheckPayload::Plain{}}, {}, true));
  EXPECT_TRUE(check_thread_live());
  EXPECT_EQ(state.model->describe(), "Gone");
  ASSERT_TRUE(state.pending);
  EXPECT_EQ(state.pending->fingerprint, audio_fingerprint(samples));
  // A second job waits for the first: the model is away.
  EXPECT_FALSE(spawn_reverse_check(state, samples, started, false, {CheckPayload::Plain{}}, {}, true));

  // The same audio: the pending job's answer is reused, not checked again.
  EXPECT_EQ(device_words(state, samples), std::optional<std::string>("ko"));
  EXPECT_EQ(state.model->describe(), "ScriptedCheck");
  EXPECT_EQ(script->detects, 2);  // the one job's two looks: the last 3 s and the whole 4 s
  EXPECT_FALSE(state.pending);
  // Two calls of 2 s each on the manual clock: spent from the budget, and the slow check pauses probes.
  EXPECT_NEAR(state.budget.level, 1.0 - 4.0, 1e-9);
  ASSERT_TRUE(state.paused_until);
  EXPECT_EQ(*state.paused_until, started + 4s + 20s);
  ASSERT_TRUE(state.last_heard);
  EXPECT_EQ(*state.last_heard, started + 4s);
}

TEST_F(ReverseCheckTest, AProbeKeepsItsResultForTheTranscriptAndAnAbandonedOneIsDropped) {
  script->markers[1.0f] = {.guess = asr::LanguageGuess{"ko", 0.9f}, .words = {{.text = " 네"}}};
  const auto samples = filled(32000, 1.0f);
  const base::SteadyTime started = clock.now();
  ASSERT_TRUE(spawn_reverse_check(state, samples, started, false, {CheckPayload::Probe{"ko"}}, {}, false));
  state.pending->kind = PendingKind::Probe;
  EXPECT_EQ(reverse_step(state, kWaitWithoutLimit), std::optional<CheckAnswer>(CheckAnswer::other_side("ko")));
  ASSERT_TRUE(state.last_result);
  EXPECT_EQ(state.last_result->fingerprint, audio_fingerprint(samples));
  EXPECT_EQ(state.last_result->language, std::optional<std::string>("ko"));
  EXPECT_FALSE(state.last_result->used);
  EXPECT_FALSE(state.last_heard);  // a probe's result counts once it is used
  DeviceTranscript words = device_transcript(state, "ko", samples);
  ASSERT_TRUE(words);
  ASSERT_EQ(words->words.size(), 1u);
  EXPECT_EQ(words->words[0].text, " 네");
  EXPECT_EQ(script->transcribes, 1);  // the probe's own transcription, reused

  ASSERT_TRUE(spawn_reverse_check(state, samples, clock.now(), false, {CheckPayload::Probe{"ko"}}, {}, false));
  state.pending->kind = PendingKind::Probe;
  check_reset(state);
  ASSERT_TRUE(state.pending);
  EXPECT_EQ(state.pending->kind, PendingKind::Abandoned);
  EXPECT_EQ(reverse_step(state, kWaitWithoutLimit), std::optional<CheckAnswer>(CheckAnswer::other_side("ko")));
  EXPECT_FALSE(state.last_result);
}

TEST_F(ReverseCheckTest, AThreadThatThrowsMidJobIsFoundGoneAndTheNextJobStartsANewOne) {
  base::LogCapture log;
  script->markers[1.0f] = {.throws = true};
  state.runs_on = RunsOn::CpuInsteadOfGpu;
  const std::vector<asr::TimedWord> cloud{{.text = " 안녕하세요"}};
  const std::uint64_t sent = check_queue_sentence(state, "ko", cloud, filled(16000, 1.0f));
  const std::uint64_t queued = check_queue_line(state, filled(16000, 2.0f), 0.8f);
  ASSERT_TRUE(state.pending);
  EXPECT_EQ(state.queue.size(), 1u);

  std::vector<CheckOutcome> outcomes = check_outcomes_take(state, true);
  EXPECT_TRUE(state.stopped);
  EXPECT_FALSE(state.has_channel);
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_EQ(outcomes[0].id, sent);
  const auto* kept = std::get_if<CheckOutcome::OtherSide>(&outcomes[0].value);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->language, "ko");
  ASSERT_TRUE(kept->words);
  EXPECT_EQ(*kept->words, cloud);
  EXPECT_EQ(outcomes[1].id, queued);
  EXPECT_TRUE(std::holds_alternative<CheckOutcome::NotOtherSide>(outcomes[1].value));
  const auto lines = log.lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "tavro-engine: a sentence Boost named ko, handed over on the CPU: the cloud's words (the "
                      "device's pass failed)"),
            lines.end());

  // No queued item is sent any more; a plain check starts a new thread (with the placeholder, the model
  // having gone with the thread).
  check_queue_line(state, filled(16000, 2.0f), 0.8f);
  EXPECT_FALSE(state.pending);
  EXPECT_TRUE(base::testing::eventually([] { return !check_thread_live(); }));
  ASSERT_TRUE(spawn_reverse_check(state, filled(16000, 3.0f), clock.now(), false, {CheckPayload::Plain{}}, {}, true));
  EXPECT_EQ(reverse_step(state, kWaitWithoutLimit), std::optional<CheckAnswer>(CheckAnswer::not_other_side()));
  EXPECT_EQ(state.model->describe(), "Gone");
}

TEST_F(ReverseCheckTest, TheSessionsStopGivesUpOnARunningJob) {
  script->markers[1.0f] = {.guess = asr::LanguageGuess{"ko", 0.9f}, .gate = &gate};
  state.runs_on = RunsOn::CpuInsteadOfGpu;
  const std::uint64_t line = check_queue_line(state, filled(16000, 1.0f), 0.8f);
  const std::uint64_t sentence = check_queue_sentence(state, "ko", {{.text = " 네"}}, filled(16000, 2.0f));
  gate.await_entered();
  stop.store(true);
  EXPECT_EQ(device_words(state, filled(16000, 1.0f)), std::nullopt);
  EXPECT_TRUE(state.stopped);
  EXPECT_FALSE(state.pending);
  std::vector<CheckOutcome> outcomes = check_outcomes_take(state, true);
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_EQ(outcomes[0].id, line);
  EXPECT_TRUE(std::holds_alternative<CheckOutcome::NotOtherSide>(outcomes[0].value));
  EXPECT_EQ(outcomes[1].id, sentence);
  EXPECT_TRUE(std::holds_alternative<CheckOutcome::OtherSide>(outcomes[1].value));
  gate.release();  // the thread finishes its job, finds nobody to answer and ends
}

TEST_F(ReverseCheckTest, TheTranscriptReusesTheLastProbeAndGivesTheErrorOnlyOnce) {
  const auto samples = filled(16000, 1.0f);
  state.last_result = LastProbe{.result = {CheckResult::Heard{asr::Transcript{.words = {{.text = " 네"}}}, "ko"}},
                                .fingerprint = audio_fingerprint(samples),
                                .language = "ko"};
  DeviceTranscript reused = device_transcript(state, "ko", samples);
  ASSERT_TRUE(reused);
  ASSERT_EQ(reused->words.size(), 1u);
  EXPECT_EQ(reused->words[0].text, " 네");
  EXPECT_EQ(script->transcribes, 0);
  EXPECT_TRUE(std::holds_alternative<CheckResult::NoLanguage>(state.last_result->result.value));

  script->markers[1.0f] = {.transcribe_fails = true};
  DeviceTranscript first = device_transcript(state, "ko", samples);
  ASSERT_FALSE(first);
  EXPECT_TRUE(first.error().error);
  DeviceTranscript second = device_transcript(state, "ko", samples);
  ASSERT_FALSE(second);
  EXPECT_FALSE(second.error().error);
  script->markers[1.0f] = {.words = {{.text = " 예"}}};
  EXPECT_TRUE(device_transcript(state, "en", samples));
  EXPECT_FALSE(state.transcript_failed);
  EXPECT_EQ(script->switched_to, (std::vector<std::string>{"en", "ko"}));
}

TEST_F(ReverseCheckTest, AnUndecidedLineRightAfterTheOtherSidesLineIsChecked) {
  script->markers[1.0f] = {.guess = asr::LanguageGuess{"ko", 0.9f}};
  const auto samples = filled(16000, 1.0f);
  EXPECT_EQ(pending_line_resolve(state, CheckAnswer::no_check(), 500, samples), CheckAnswer::no_check());
  state.other_line_end = 500;
  EXPECT_EQ(pending_line_resolve(state, CheckAnswer::no_check(), 500, samples), CheckAnswer::other_side("ko"));
  EXPECT_EQ(pending_line_resolve(state, CheckAnswer::not_other_side(), 500, samples), CheckAnswer::not_other_side());
  state.runs_on = RunsOn::CpuInsteadOfGpu;
  EXPECT_EQ(pending_line_resolve(state, CheckAnswer::no_check(), 500, samples), CheckAnswer::no_check());
}

TEST_F(ReverseCheckTest, PromptAndTermsReachTheModelOnceItIsBack) {
  check_prompt_set(state, "ko", "이전 문장");
  EXPECT_TRUE(state.prompt_applied);
  EXPECT_EQ(script->previous, (std::vector<std::string>{"이전 문장"}));
  const std::vector<std::string> terms{"Tavro"};
  check_terms_set(state, terms);
  EXPECT_EQ(script->terms, terms);
}

TEST_F(ReverseCheckTest, ReleasingTheClaimForgetsThePlacementOnlyWhenTheClaimWasNotCurrent) {
  KeptSlot store(clock);
  state.claim = PlacementClaim{.store = &store, .guard = store.device_claim_wait()};
  state.placement = CheckPlacement{.folder = "/m", .language = "ko"};
  check_claim_release(state);
  EXPECT_TRUE(state.placement);
  EXPECT_FALSE(store.claim().held);

  const ClaimGuard stale = store.device_claim_wait();
  store.waiter_slot_release(stale);
  state.claim = PlacementClaim{.store = &store, .guard = stale};
  check_claim_release(state);
  EXPECT_FALSE(state.placement);
  EXPECT_FALSE(state.claim);
}

}  // namespace
}  // namespace tavro::engine
