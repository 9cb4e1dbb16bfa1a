// The other side's live probes over the real "reverse-check" thread with a scripted check model: the
// 120-second window, the cache of one utterance's answer, and the final check's reuse of an identical probe.
#include "engine/other_side/probes.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/testing/eventually.h"
#include "base/thread.h"
#include "engine/testing/scripted_check.h"
#include "engine/testing/scripted_check_state.h"

namespace tavro::engine {
namespace {

using namespace std::chrono_literals;
using testing::CheckScript;
using testing::filled;
using testing::ScriptedCheck;

class ProbesTest : public ::testing::Test, protected testing::ScriptedCheckState {
 protected:
  int detects() {
    // The script is shared with the check thread, so the count is read under its lock.
    std::lock_guard lock(script->mutex);
    return script->detects;
  }
};

TEST_F(ProbesTest, TheWindowIsOpenForFewerThan120WholeSeconds) {
  EXPECT_FALSE(other_side_window_open(state, clock.now()));
  state.last_heard = clock.now();
  // 119.999 s is cut to 119, so the last millisecond before the limit still counts as open.
  EXPECT_TRUE(other_side_window_open(state, clock.now() + 119s + 999ms));
  EXPECT_FALSE(other_side_window_open(state, clock.now() + 120s));
  state.paused_until = clock.now() + 1s;
  EXPECT_TRUE(checks_paused(state, clock.now()));
  // The end of a pause is exclusive: at exactly paused_until, checks run again.
  EXPECT_FALSE(checks_paused(state, clock.now() + 1s));
}

TEST_F(ProbesTest, OutsideTheWindowNothingIsProbed) {
  script->markers[1.0f] = {.guess = asr::LanguageGuess{"ko", 0.9f}};
  const auto samples = filled(32000, 1.0f);
  EXPECT_FALSE(probe_send(state, samples));
  // The cache holds a yes for this very key, so the false below shows that the closed window wins
  // over the cache.
  state.probe = ProbeCache{.key = 7, .samples = 32000, .answer = 1};
  EXPECT_FALSE(probe_live(state, {.samples = samples, .key = 7}));
  EXPECT_EQ(state.probe.answer, 2);
  EXPECT_EQ(detects(), 0);
  EXPECT_FALSE(state.pending);
}

TEST_F(ProbesTest, AProbeIsSentOnlyForASecondOfAudioWithNothingQueuedAndNotPaused) {
  // The window is opened first, so that each refusal below comes from the one condition it sets
  // up.
  state.last_heard = clock.now();
  // One sample short of a second at 16000 samples per second.
  EXPECT_FALSE(probe_send(state, filled(15999, 1.0f)));
  state.queue.push_back(QueuedCheck{.samples = filled(16000, 1.0f), .id = 1});
  EXPECT_FALSE(probe_send(state, filled(32000, 1.0f)));
  state.queue.clear();
  state.paused_until = clock.now() + 1s;
  EXPECT_FALSE(probe_send(state, filled(32000, 1.0f)));
  state.paused_until.reset();
  state.runs_on = RunsOn::Cpu;
  EXPECT_FALSE(probe_send(state, filled(32000, 1.0f)));
  state.runs_on = RunsOn::Gpu;
  // With every obstacle put back, the same 32000 samples go out, which shows that the refusals
  // left nothing behind that blocks a probe.
  ASSERT_TRUE(probe_send(state, filled(32000, 1.0f)));
  ASSERT_TRUE(state.pending);
  EXPECT_EQ(state.pending->kind, PendingKind::Probe);
  EXPECT_FALSE(state.pending->counts_against_budget);
  EXPECT_FALSE(state.pending->keeps_fingerprint);
}

TEST_F(ProbesTest, AGrowingUtteranceIsProbedAgainAfter24000MoreSamplesOrANewKey) {
  script->markers[1.0f] = {.guess = asr::LanguageGuess{"ko", 0.9f}};
  state.last_heard = clock.now();
  const auto audio = filled(32000 + 24000, 1.0f);
  const std::span<const float> all(audio);
  EXPECT_TRUE(probe_live(state, {.samples = all.first(32000), .key = 7}));
  EXPECT_EQ(state.probe.key, 7u);
  EXPECT_EQ(state.probe.samples, 32000u);
  EXPECT_EQ(state.probe.answer, 1);
  // The counts are compared with each other, not with fixed numbers, so the test does not depend
  // on how often one check calls the model.
  const int first = detects();
  EXPECT_GT(first, 0);
  // 55999 samples are one short of 32000 + 24000, so the cached answer is repeated and the model
  // is not called.
  EXPECT_TRUE(probe_live(state, {.samples = all.first(32000 + 23999), .key = 7}));
  EXPECT_EQ(detects(), first);
  EXPECT_TRUE(probe_live(state, {.samples = all.first(32000 + 24000), .key = 7}));
  const int second = detects();
  EXPECT_GT(second, first);
  // The key alone forces this check: the audio is shorter than what was cached for key 7.
  EXPECT_TRUE(probe_live(state, {.samples = all.first(32000), .key = 8}));
  EXPECT_GT(detects(), second);
  EXPECT_EQ(state.probe.key, 8u);
}

TEST_F(ProbesTest, WithTurnsTheTurnDecides) {
  const auto turns = std::make_shared<Turns>();
  state.turns = turns;
  const auto samples = filled(32000, 1.0f);
  EXPECT_FALSE(probe_live(state, {.samples = samples, .key = 1}));
  EXPECT_EQ(probe_final(state, samples), CheckAnswer::not_other_side());
  set_face_turn(*turns, true);
  EXPECT_TRUE(probe_live(state, {.samples = samples, .key = 1}));
  EXPECT_EQ(probe_final(state, samples), CheckAnswer::other_side("ko"));
  // Neither answer came from the model, and no window was ever opened: turns are asked before
  // anything else.
  EXPECT_EQ(detects(), 0);
  // Turns must go first, as they would answer before the pack's origin is looked at; the found
  // pack is likewise replaced before the CPU case.
  state.turns.reset();
  state.pack_origin = PackOrigin::Found;
  EXPECT_EQ(probe_final(state, samples), CheckAnswer::not_other_side());
  state.pack_origin = PackOrigin::OwnPair;
  state.runs_on = RunsOn::Cpu;
  EXPECT_EQ(probe_final(state, samples), CheckAnswer::no_check());
}

TEST_F(ProbesTest, TheFinalCheckReusesTheLiveProbeOfTheSameAudio) {
  script->markers[1.0f] = {.guess = asr::LanguageGuess{"ko", 0.9f}, .words = {{.text = " 네"}}};
  // Set 10 s back, so that the later check on last_heard can tell the probe's finish from this
  // earlier value.
  state.last_heard = clock.now() - 10s;
  const auto samples = filled(32000, 1.0f);
  ASSERT_TRUE(probe_send(state, samples));
  const base::SteadyTime sent = clock.now();
  // The probe may still be running here; the final check waits for it, as the fingerprints match
  // and the window is open.
  EXPECT_EQ(probe_final(state, samples), CheckAnswer::other_side("ko"));
  const int after_probe = detects();
  ASSERT_TRUE(state.last_result);
  EXPECT_TRUE(state.last_result->used);
  ASSERT_TRUE(state.last_heard);
  EXPECT_EQ(*state.last_heard, sent);  // the probe's finish on the manual clock
  // Used again: the same answer, no new check.
  EXPECT_EQ(probe_final(state, samples), CheckAnswer::other_side("ko"));
  EXPECT_EQ(detects(), after_probe);
}

TEST_F(ProbesTest, AnEmptyProbeResultCountsOnceThoughUsedTwice) {
  // A guess of another language gives a result without a language, which is what counts as empty.
  script->markers[1.0f] = {.guess = asr::LanguageGuess{"fr", 0.9f}};
  state.last_heard = clock.now();
  const auto samples = filled(32000, 1.0f);
  ASSERT_TRUE(probe_send(state, samples));
  EXPECT_EQ(probe_final(state, samples), CheckAnswer::not_other_side());
  EXPECT_EQ(state.empty_count, 1u);
  ASSERT_TRUE(state.last_empty);
  EXPECT_EQ(*state.last_empty, audio_fingerprint(samples));
  const int checked = detects();
  // The final check clears last_empty first, so it is the kept result's used flag that holds the
  // count at 1.
  EXPECT_EQ(probe_final(state, samples), CheckAnswer::not_other_side());
  EXPECT_EQ(state.empty_count, 1u);
  EXPECT_EQ(detects(), checked);  // reused, not checked again
}

TEST_F(ProbesTest, OutsideTheWindowAFinalCheckSpendsTheBudget) {
  script->markers[1.0f] = {.guess = asr::LanguageGuess{"fr", 0.9f}, .latency = 200ms};
  const auto samples = filled(32000, 1.0f);
  state.budget.level = 0.0;
  // Refilled just now on a manual clock that stands still, so no time has passed to earn any
  // budget and the check is refused before the model is called.
  state.budget.refilled_at = clock.now();
  EXPECT_EQ(probe_final(state, samples), CheckAnswer::no_check());
  EXPECT_EQ(detects(), 0);
  state.budget.level = 1.0;
  const CheckAnswer answer = probe_final(state, samples);
  // The model runs on another thread, so its call is waited for instead of read once.
  EXPECT_TRUE(base::testing::eventually([&] { return detects() > 0; }));
  if (answer.kind == CheckAnswer::Kind::NoCheck) {
    // Outside the window for the own pair the reply was waited for up to the wait limit; it may still be out.
    reverse_step(state, kWaitWithoutLimit);
  }
  // Read only after the job has been collected, so that its cost is already taken off; only a drop
  // is asserted, not its size.
  EXPECT_LT(state.budget.level, 1.0);
}

}  // namespace
}  // namespace tavro::engine
