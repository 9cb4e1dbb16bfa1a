#include "vad/voice_detector.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vad/testing/scripted_scorer.h"
#include "vad/units.h"

namespace tavro::vad {
namespace {

using testing::ScoreScript;
using testing::ScriptedScorer;

constexpr float kSpeech = 0.9f;
constexpr float kSilence = 0.0f;
constexpr float kQuiet = 0.1f;    // below the low threshold 0.35
constexpr float kBetween = 0.4f;  // between the low threshold and the threshold

// A detector fed scripted probabilities; every push uses the same frame of samples.
class Detector : public ::testing::Test {
 protected:
  explicit Detector(std::uint32_t pause_limit_ms = 1000)
      : detector(
            voice_detector_with_scorer(std::make_unique<ScriptedScorer>(script), VadConfig{}, pause_limit_ms, 12000)) {}

  // push: one frame with probability p; collects what it closed.
  VadStep push(float p) {
    script->next.push_back(p);
    auto step = voice_detector_push(detector, frame);
    EXPECT_TRUE(step) << step.error().message;
    if (!step) return {};
    if (step->event != VadEvent::None) events.push_back({step->event, step->position, frames});
    ++frames;
    if (step->utterance) closed.push_back({*step->utterance, frames - 1});
    return std::move(*step);
  }
  void push_n(float p, int n) {
    for (int i = 0; i < n; ++i) push(p);
  }

  struct Event {
    VadEvent event;
    std::uint64_t position;
    int frame;
  };
  struct Closed {
    Utterance utterance;
    int frame;  // index of the frame that closed it
  };

  std::shared_ptr<ScoreScript> script = std::make_shared<ScoreScript>();
  VoiceDetector detector;
  std::vector<float> frame = std::vector<float>(kFrameSamples, 0.1f);
  int frames = 0;
  std::vector<Event> events;
  std::vector<Closed> closed;
};

TEST_F(Detector, StartAndEndPositionsCarryThePadding) {
  push_n(kSilence, 10);
  push_n(kSpeech, 20);  // frames 10..29
  push_n(kSilence, 12);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].event, VadEvent::Start);
  EXPECT_EQ(events[0].frame, 10);
  EXPECT_EQ(events[0].position, 10u * 512 - 1600);  // 11·512 − pad − 512
  // The first quiet frame (30) sets temp_end = 31·512; the end comes once 4800 samples have passed since.
  EXPECT_EQ(events[1].event, VadEvent::End);
  EXPECT_EQ(events[1].frame, 40);
  EXPECT_EQ(events[1].position, 31u * 512 + 1600 - 512);
  EXPECT_FALSE(detector.in_speech());
}

TEST_F(Detector, AStartInTheFirstFramesReportsPositionZero) {
  push_n(kSilence, 3);
  push(kSpeech);  // ends at 2048 samples, within pad + 512 = 2112
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].position, 0u);
}

TEST_F(Detector, ThresholdCountsAsSpeechAndTheBandBetweenChangesNothing) {
  push(0.5f);  // exactly the threshold
  EXPECT_TRUE(detector.in_speech());
  push(kQuiet);          // frame 1 starts the silence count: temp_end = 2·512
  push_n(kBetween, 20);  // neither speech nor silence: no end, and temp_end stays
  EXPECT_TRUE(detector.in_speech());
  push(kQuiet);  // frame 22: 23·512 − 2·512 ≥ 4800 counted from the first quiet frame
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].event, VadEvent::End);
  EXPECT_EQ(events[1].frame, 22);
  EXPECT_EQ(events[1].position, 2u * 512 + 1600 - 512);

  // A loud frame in the silence starts the count again; the end comes on the 11th quiet frame after it.
  push(kSpeech);
  push_n(kQuiet, 5);
  push(kSpeech);
  push_n(kQuiet, 10);
  EXPECT_EQ(events.size(), 3u);
  push(kQuiet);
  EXPECT_EQ(events.size(), 4u);
  EXPECT_EQ(events.back().event, VadEvent::End);
}

TEST_F(Detector, UtteranceBeginsWithTheLeadInAndHoldsNormalisedSamples) {
  frame.assign(kFrameSamples, 0.001f);  // a quiet speaker
  push_n(kSilence, 10);
  push_n(kSpeech, 20);
  push_n(kSilence, 11 + 32);  // end at frame 40 (the 11th quiet frame), closed 32 frames later
  ASSERT_EQ(closed.size(), 1u);
  const Utterance& u = closed[0].utterance;
  EXPECT_EQ(u.start, 10u * 512 - kLeadInSamples);  // 96 ms before the first speech frame
  EXPECT_EQ(closed[0].frame, 40 + 32);
  EXPECT_EQ(u.samples.size(), (40u + 32 + 1) * 512 - u.start);
  // The utterance holds the normalised samples, not the captured ones.
  EXPECT_FLOAT_EQ(u.samples.back(), 0.001f * static_cast<float>(0.5 / detector.level()));
  EXPECT_GT(u.samples.back(), 0.009f);
  EXPECT_TRUE(detector.current().samples.empty());
  EXPECT_EQ(detector.current().start, 73u * 512);
}

struct PauseLimitCase {
  std::uint32_t base_ms;
  std::optional<std::uint32_t> cap_ms;
  int closes_after;  // frames after the end frame
};

class PauseLimit : public Detector, public ::testing::WithParamInterface<PauseLimitCase> {
 protected:
  PauseLimit() : Detector(GetParam().base_ms) {}
};

TEST_P(PauseLimit, ClosesOnTheFrameThePauseRunsOut) {
  push_n(kSilence, 5);
  push_n(kSpeech, 10);
  if (GetParam().cap_ms) voice_detector_cap(detector, *GetParam().cap_ms);
  push_n(kSilence, 11);  // the end comes on the 11th quiet frame
  ASSERT_EQ(events.back().event, VadEvent::End);
  const int end_frame = events.back().frame;
  push_n(kSilence, GetParam().closes_after - 1);
  EXPECT_TRUE(closed.empty());
  push(kSilence);
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0].frame, end_frame + GetParam().closes_after);
  EXPECT_EQ(detector.pause_limit_ms(), GetParam().base_ms);  // a closed utterance restores the base
}

INSTANTIATE_TEST_SUITE_P(Limits, PauseLimit,
                         ::testing::Values(PauseLimitCase{1000, std::nullopt, 32}, PauseLimitCase{1000, 700, 22},
                                           PauseLimitCase{1800, std::nullopt, 57},
                                           PauseLimitCase{1000, 1500, 32}));  // a cap never raises the limit

TEST_F(Detector, ANewStartBeforeThePauseRunsOutContinuesTheUtterance) {
  push_n(kSilence, 5);
  push_n(kSpeech, 10);
  push_n(kSilence, 11 + 19);  // ended; 19 frames into the pause limit
  const std::uint64_t start = detector.current().start;
  push_n(kSpeech, 5);
  EXPECT_TRUE(closed.empty());
  EXPECT_EQ(detector.current().start, start);
  push_n(kSilence, 11 + 32);
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0].utterance.start, start);
}

TEST_F(Detector, ALongUtteranceIsCutAtTheMiddleOfAPauseInItsSecondHalf) {
  push_n(kSilence, 3);   // the utterance starts at 0
  push_n(kSpeech, 297);  // frames 3..299
  push_n(kQuiet, 5);     // frames 300..304: a pause of 2560 samples, too short for an end
  push_n(kSpeech, 69);   // up to frame 373: 374·512 samples
  EXPECT_TRUE(closed.empty());
  push(kSpeech);  // frame 374: 192,000 samples
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0].utterance.start, 0u);
  EXPECT_EQ(closed[0].utterance.samples.size(), 300u * 512 + 1280);
  EXPECT_EQ(detector.current().start, 300u * 512 + 1280);
  EXPECT_EQ(detector.current().samples.size(), 192000u - (300 * 512 + 1280));
  EXPECT_TRUE(detector.in_speech());
}

TEST_F(Detector, ALongUtteranceWithoutAPauseIsClosedWholeAndSpeechGoesOn) {
  push_n(kSilence, 3);
  push_n(kSpeech, 372);  // frames 3..374
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0].utterance.samples.size(), 192000u);
  push(kSpeech);
  EXPECT_EQ(detector.current().start, 192000u);
  EXPECT_EQ(detector.current().samples.size(), 512u);
}

TEST_F(Detector, TakeSamplesBeforeCutsTheUtteranceBeingAssembled) {
  push_n(kSilence, 10);
  push_n(kSpeech, 10);  // current: the lead-in and ten frames
  const std::uint64_t s = detector.current().start;
  const std::uint64_t n = detector.current().samples.size();

  EXPECT_EQ(take_samples_before(detector, s), std::nullopt);
  EXPECT_EQ(take_samples_before(detector, s + n + 1), std::nullopt);
  EXPECT_EQ(detector.current().samples.size(), n);

  auto head = take_samples_before(detector, s + 1000);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->start, s);
  EXPECT_EQ(head->samples.size(), 1000u);
  EXPECT_EQ(detector.current().start, s + 1000);
  EXPECT_EQ(detector.current().samples.size(), n - 1000);

  auto rest = take_samples_before(detector, s + n);  // exactly the end: all of it
  ASSERT_TRUE(rest);
  EXPECT_EQ(rest->samples.size(), n - 1000);
  EXPECT_TRUE(detector.current().samples.empty());
  EXPECT_EQ(detector.current().start, s + n);
}

TEST_F(Detector, PauseQueriesAtTheEdgesOfTheRing) {
  // 600 frames: the ring keeps the last 500, from frame 100 on.
  push_n(kQuiet, 110);   // frames 0..109: a pause that began before the ring's oldest frame
  push_n(kSpeech, 100);  // 110..209
  push_n(kQuiet, 4);     // 210..213: 2048 samples
  push_n(kSpeech, 100);  // 214..313
  push_n(kQuiet, 4);     // 314..317: as long as the one before
  push_n(kSpeech, 272);  // 318..589
  push_n(kQuiet, 10);    // 590..599: still running at the newest frame
  ASSERT_EQ(detector.probabilities().values().size(), 500u);
  EXPECT_EQ(detector.probabilities().first_frame_sample(), 100u * 512);

  const std::uint64_t all = 600u * 512;
  // The longest pause counts the one still running (5120 samples) and the cut-off one (10 frames in the ring).
  EXPECT_EQ(longest_pause_between(detector, 0, all), 100u * 512 + 2560);  // the older of two equals
  EXPECT_EQ(longest_pause_between(detector, 300u * 512, all), 590u * 512 + 2560);
  EXPECT_EQ(longest_pause_between(detector, 300u * 512, 316u * 512), 314u * 512 + 1024);
  // pause_in_range ignores the running pause and takes the newest qualifying one.
  EXPECT_EQ(pause_in_range(detector, 0, all, 0), 314u * 512 + 1024);
  EXPECT_EQ(pause_in_range(detector, 0, 314u * 512, 0), 210u * 512 + 1024);
  EXPECT_EQ(pause_in_range(detector, 0, all, 2049), 100u * 512 + 2560);
  EXPECT_EQ(pause_in_range(detector, 101u * 512, 200u * 512, 0), std::nullopt);  // not wholly inside

  push(kQuiet);  // one more frame drops the oldest
  EXPECT_EQ(detector.probabilities().first_frame_sample(), 101u * 512);
}

TEST_F(Detector, ResetStartsAfreshButKeepsTheScorer) {
  push_n(kSpeech, 20);
  voice_detector_cap(detector, 700);
  voice_detector_reset(detector);
  EXPECT_EQ(script->resets, 1);
  EXPECT_FALSE(detector.in_speech());
  EXPECT_EQ(detector.current_sample(), 0u);
  EXPECT_TRUE(detector.probabilities().values().empty());
  EXPECT_EQ(detector.current(), Utterance{});
  EXPECT_EQ(detector.collector().total, 0u);
  EXPECT_EQ(detector.level(), kInitialLevel);
  EXPECT_EQ(detector.pause_limit_ms(), 1000u);
  frames = 0;
  events.clear();
  push_n(kSilence, 3);
  push(kSpeech);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].position, 0u);
}

TEST_F(Detector, RefusesOtherFrameSizesAndSurvivesAFailedModelRun) {
  std::vector<float> short_frame(480);
  auto wrong = voice_detector_push(detector, short_frame);
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(), (Error{ErrorKind::InvalidInput, "Silero takes frames of 512 samples"}));

  push_n(kSilence, 5);
  push_n(kSpeech, 5);
  const std::uint64_t total = detector.collector().total;
  script->fail_next = true;
  auto failed = voice_detector_push(detector, frame);
  ASSERT_FALSE(failed);
  EXPECT_EQ(detector.current_sample(), 10u * 512);
  EXPECT_EQ(detector.probabilities().values().size(), 10u);
  EXPECT_EQ(detector.collector().total, total);
  EXPECT_TRUE(detector.in_speech());
}

TEST_F(Detector, NonFiniteSamplesCountAsSilence) {
  push_n(kSilence, 3);
  push_n(kSpeech, 2);
  const double level = detector.level();
  frame.assign(kFrameSamples, std::numeric_limits<float>::quiet_NaN());
  frame[7] = std::numeric_limits<float>::infinity();
  frame[9] = -std::numeric_limits<float>::infinity();
  push(kSpeech);
  EXPECT_TRUE(std::isfinite(detector.level()));
  EXPECT_LE(detector.level(), level);
  const auto& samples = detector.current().samples;
  ASSERT_GE(samples.size(), 512u);
  for (std::size_t i = samples.size() - 512; i < samples.size(); ++i) ASSERT_EQ(samples[i], 0.0f) << i;
}

}  // namespace
}  // namespace tavro::vad
