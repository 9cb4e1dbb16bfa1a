/*
 * Runs the gate over a real detector whose scorer is scripted, so the speech probabilities are
 * known and no model is needed. One test looks for the bounds of a closed utterance, the other for
 * a detector error passed through unchanged.
 */
#include "engine/listen/voice_gate.h"

#include <deque>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

// A scorer that plays a script of probabilities, one per frame, then silence.
class ScriptedScorer final : public vad::FrameScorer {
 public:
  explicit ScriptedScorer(std::deque<float> script) : script_(std::move(script)) {}
  Result<float> score(std::span<const float>) override {
    // A script that has run out scores as silence, which is what lets the detector close the
    // utterance.
    if (script_.empty()) return 0.0f;
    float p = script_.front();
    script_.pop_front();
    return p;
  }
  void reset() override {}

 private:
  std::deque<float> script_;
};

TEST(VoiceGate, GivesTheBoundsOfEachClosedUtterance) {
  std::deque<float> script(20, 0.9f);  // 20 speech frames, then silence
  auto gate = voice_gate_new(vad::voice_detector_with_scorer(std::make_unique<ScriptedScorer>(script), {}, 300, 12000));
  const std::vector<float> frame(512, 0.1f);
  std::optional<UtteranceBounds> closed;
  // Stops at the first closed utterance; 200 frames bound the loop, and so the end checked below,
  // should none close.
  for (int i = 0; i < 200 && !closed; ++i) {
    auto step = voice_gate_push(*gate, frame);
    ASSERT_TRUE(step) << step.error().message;
    closed = *step;
  }
  ASSERT_TRUE(closed);
  EXPECT_LT(closed->start, closed->end);
  EXPECT_LE(closed->end, 200u * 512u);
}

TEST(VoiceGate, ADetectorErrorComesBackAsItsText) {
  auto gate = voice_gate_new(
      vad::voice_detector_with_scorer(std::make_unique<ScriptedScorer>(std::deque<float>{}), {}, 1000, 12000));
  const std::vector<float> wrong(100, 0.0f);
  auto step = gate->push(wrong);
  ASSERT_FALSE(step);
  EXPECT_EQ(step.error().message, "Silero takes frames of 512 samples");
  // After the refused frame the same gate goes on with a frame of the right length: a result
  // without an utterance, not an error.
  auto quiet = gate->push(std::vector<float>(512, 0.0f));
  ASSERT_TRUE(quiet);
  EXPECT_FALSE(*quiet);
}

}  // namespace
}  // namespace tavro::engine
