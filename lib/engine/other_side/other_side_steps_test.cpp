// The other side's steps in the real session loop (en → ko) with an injected check state and a scripted
// check model that tells lines by their level: an unsure line the device hears in Korean goes out as the
// other side's line in the device's words; a line in a third language is dropped; a line queued for a check
// model on a CPU that stands in for a GPU goes out once its check is done.
#include "engine/other_side/other_side_steps.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/other_side/reverse_hold.h"
#include "engine/session_config.h"
#include "engine/testing/fake_services.h"
#include "engine/testing/script_audio.h"
#include "engine/testing/scripted_check.h"
#include "engine/testing/span_recognizer.h"
#include "vad/testing/scripted_scorer.h"

namespace tavro::engine {
namespace {

using testing::CheckScript;
using testing::chunk_of;
using testing::ScriptCapture;
using testing::ScriptedCheck;
using testing::ScriptInput;
using testing::SpanRecognizer;

// The loop hands the check model its lines at this peak; every line is told apart by the script of its test.
constexpr float kLevel = 0.5f;
constexpr std::uint64_t kEach = 100 * 512;  // one stretch: 40 frames of speech, 60 of silence

std::vector<asr::TimedWord> unsure_words() {
  return {{.text = " table", .start = 0.0f, .confidence = -0.9f},
          {.text = " river", .start = 0.3f, .confidence = -0.9f},
          {.text = " cloud", .start = 0.6f, .confidence = -0.9f}};
}

class OtherSideLoopTest : public ::testing::Test {
 protected:
  OtherSideLoopTest() : script(std::make_shared<CheckScript>()) {
    auto [events_tx, events_rx] = base::unbounded_channel<Event>();
    auto [commands_tx, commands_rx] = base::unbounded_channel<Command>();
    events_ = std::move(events_rx);
    commands_ = std::move(commands_rx);
    links_.events = std::move(events_tx);
    links_.commands = std::move(commands_tx);
    links_.stop = make_flag(false);
    links_.finishing = make_flag(false);
    links_.paused = make_flag(false);
    links_.pack_slot = std::make_shared<PackSlot>();
    links_.speaker_slot = std::make_shared<SpeakerSlot>();
    links_.loading = std::make_shared<LoadingStatus>();
    config_.pack = {.source = "en", .target = "ko"};
    options_.audio = capture_;
    options_.clock = &clock_;
    options_.chunk_count = 1000;  // no running recognition
    options_.voice_detector = [this]() -> Result<vad::VoiceDetector> {
      return vad::voice_detector_with_scorer(std::make_unique<vad::testing::ScriptedScorer>(scores_), {}, 1000, 12000);
    };
    steps_ = std::make_shared<OtherSideSteps>(LanguagePair{.source = "en", .target = "ko"});
    options_.steps = steps_;
    auto recognizer = std::make_unique<SpanRecognizer>();
    recognizer_ = recognizer.get();
    recognizer_->clock = &clock_;
    models_.recognizers.main = std::move(recognizer);
    script->markers[kLevel] = {.guess = asr::LanguageGuess{"ko", 0.9f},
                               .words = {{.text = " 안녕하세요", .confidence = -0.1f}},
                               .score = -0.1f};
  }

  // with_state: the other side's check for a ko-en pack, on `accelerator`, handed to the loop as arrived.
  void with_state(const runtime::Accelerator& accelerator, RunsOn runs_on) {
    auto state = std::make_unique<ReverseCheck>(reverse_check_new(std::make_unique<ScriptedCheck>(script, &clock_),
                                                                  translate::pack_by_code("ko-en").value(), accelerator,
                                                                  clock_));
    state->runs_on = runs_on;
    models_.reverse =
        std::make_shared<ReverseHold>(ReverseStart{ReverseStart::Ready{std::move(state)}}, links_.stop.get());
  }

  // say: one stretch, heard by the session's recognizer as `words`.
  void say(ScriptInput& in, int index, std::vector<asr::TimedWord> words) {
    AudioRead talk;
    for (int i = 0; i < 40; ++i) {
      scores_->next.push_back(0.9f);
      talk.chunks.push_back(chunk_of(0.2f));
    }
    AudioRead quiet;
    for (int i = 0; i < 60; ++i) {
      scores_->next.push_back(0.0f);
      quiet.chunks.push_back(chunk_of(0.0f));
    }
    in.reads.push_back(std::move(talk));
    in.reads.push_back(std::move(quiet));
    recognizer_->rules.push_back({.from = index * kEach, .to = (index + 1) * kEach, .words = std::move(words)});
  }

  ScriptInput& input() {
    capture_->inputs.push_back(std::make_unique<ScriptInput>());
    capture_->inputs.back()->finish_when_done = links_.finishing;
    return *capture_->inputs.back();
  }

  Result<void> run() {
    LiveSessionLoop loop(options_);
    return loop.live_session_run(models_, config_, links_, nullptr);
  }

  std::vector<FinishedLine> lines() {
    std::vector<FinishedLine> all;
    while (auto command = commands_.try_recv()) {
      if (auto* line = std::get_if<Command::Line>(&command->value)) all.push_back(std::move(line->line));
    }
    return all;
  }

  base::ManualClock clock_;
  std::shared_ptr<CheckScript> script;
  std::shared_ptr<ScriptCapture> capture_ = std::make_shared<ScriptCapture>();
  std::shared_ptr<vad::testing::ScoreScript> scores_ = std::make_shared<vad::testing::ScoreScript>();
  std::shared_ptr<OtherSideSteps> steps_;
  SpanRecognizer* recognizer_ = nullptr;
  SessionLoopOptions options_;
  SessionConfig config_;
  RecognitionLinks links_;
  LoadedModels models_;
  base::Receiver<Event> events_;
  base::Receiver<Command> commands_;
};

TEST_F(OtherSideLoopTest, AnUnsureLineTheDeviceHearsInKoreanIsTheOtherSidesLine) {
  with_state(runtime::Cuda{}, RunsOn::Gpu);
  say(input(), 0, unsure_words());
  ASSERT_TRUE(run());
  const std::vector<FinishedLine> sent = lines();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].text, "안녕하세요");
  EXPECT_TRUE(sent[0].main_pair);  // the other side's own pair, ko → en
  EXPECT_EQ(steps_->waiting(), 0u);
}

TEST_F(OtherSideLoopTest, ASessionWithTheCheckTakesTheseStepsWhenNoneAreGiven) {
  options_.steps.reset();
  with_state(runtime::Cuda{}, RunsOn::Gpu);
  say(input(), 0, unsure_words());
  ASSERT_TRUE(run());
  const std::vector<FinishedLine> sent = lines();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].text, "안녕하세요");
}

TEST_F(OtherSideLoopTest, AnUnsureLineInAThirdLanguageAt08IsDroppedAndASureEnglishLineStays) {
  script->markers[kLevel] = {.guess = asr::LanguageGuess{"fr", 0.8f}};
  with_state(runtime::Cuda{}, RunsOn::Gpu);
  ScriptInput& in = input();
  say(in, 0, unsure_words());
  say(in, 1,
      {{.text = " we", .start = 0.0f, .confidence = -0.1f}, {.text = " shipped", .start = 0.4f, .confidence = -0.1f}});
  ASSERT_TRUE(run());
  const std::vector<FinishedLine> sent = lines();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].text, "we shipped");
  EXPECT_FALSE(sent[0].main_pair);
}

TEST_F(OtherSideLoopTest, AThirdLanguageAt079StaysTheSessionsLine) {
  script->markers[kLevel] = {.guess = asr::LanguageGuess{"fr", 0.79f}};
  with_state(runtime::Cuda{}, RunsOn::Gpu);
  say(input(), 0, unsure_words());
  ASSERT_TRUE(run());
  const std::vector<FinishedLine> sent = lines();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].text, "table river cloud");
  EXPECT_FALSE(sent[0].main_pair);
}

TEST_F(OtherSideLoopTest, ALineQueuedForACpuCheckModelGoesOutAfterItsCheck) {
  with_state(runtime::Cpu{}, RunsOn::CpuInsteadOfGpu);
  ScriptInput& in = input();
  say(in, 0, unsure_words());
  ASSERT_TRUE(run());
  const std::vector<FinishedLine> sent = lines();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].text, "안녕하세요");
  EXPECT_TRUE(sent[0].main_pair);
  EXPECT_EQ(steps_->waiting(), 0u);
  std::lock_guard lock(script->mutex);
  EXPECT_GE(script->transcribes, 1);  // on the check thread, once the line was queued
}

TEST(OtherSideStepsTest, ATurnToTheOtherSideFoundWhileAStretchGrowsIsOfferedAsTheCut) {
  base::ManualClock clock;
  auto script = std::make_shared<CheckScript>();
  script->markers[1.0f] = {.guess = asr::LanguageGuess{"en", 0.9f}};
  script->markers[3.0f] = {.guess = asr::LanguageGuess{"ko", 0.9f}};
  ReverseCheck state = reverse_check_new(std::make_unique<ScriptedCheck>(script, &clock),
                                         translate::pack_by_code("ko-en").value(), runtime::Cuda{}, clock);
  OtherSideSteps steps(LanguagePair{.source = "en", .target = "ko"});
  std::vector<float> audio(48000, 1.0f);
  audio.insert(audio.end(), 48000, 3.0f);
  const std::uint64_t start = 160000;
  Pauses pauses;
  pauses.quiet_point = [&](std::uint64_t from, std::uint64_t to, std::uint64_t) -> std::optional<std::uint64_t> {
    const std::uint64_t at = start + 48000;
    if (at < from || at > to) return std::nullopt;
    return at;
  };
  pauses.longest = [](std::uint64_t, std::uint64_t) { return std::optional<std::uint64_t>(); };
  LineOutput out;
  steps.other_side_turn(out, &state, false);
  state.queue.push_back(QueuedCheck{.id = 1});  // no live probe goes out: only the turn step runs
  const CutStretch segment{.start = start, .length = audio.size()};
  // Outside the window the turn is not looked for.
  steps.other_side_growing(audio, start, pauses);
  EXPECT_EQ(steps.shared_cut(segment), std::nullopt);
  state.last_heard = clock.now();
  steps.other_side_growing(audio, start, pauses);
  EXPECT_EQ(steps.shared_cut(segment), std::optional<std::uint64_t>(start + 48000));
  // Once the stretch starts after it, the cut is forgotten.
  EXPECT_EQ(steps.shared_cut(CutStretch{.start = start + 60000, .length = 1000}), std::nullopt);
  EXPECT_EQ(steps.shared_cut(segment), std::nullopt);
}

}  // namespace
}  // namespace tavro::engine
