// A FrameScorer for tests: it answers the probabilities a test queues, one per frame, and can be told to fail.
#pragma once

#include <deque>
#include <memory>
#include <span>

#include "vad/silero.h"

namespace tavro::vad::testing {

// ScoreScript: what the scorer answers; the test keeps a shared pointer to it while the detector owns the scorer.
struct ScoreScript {
  std::deque<float> next;  // one probability per frame; when empty, `rest` is answered
  float rest = 0.0f;
  bool fail_next = false;  // the next frame fails (once)
  int frames = 0;          // frames scored successfully
  int resets = 0;
};

class ScriptedScorer final : public FrameScorer {
 public:
  explicit ScriptedScorer(std::shared_ptr<ScoreScript> script) : script_(std::move(script)) {}

  [[nodiscard]] Result<float> score(std::span<const float>) override {
    if (script_->fail_next) {
      script_->fail_next = false;
      return fail(ErrorKind::Internal, "scripted failure");
    }
    ++script_->frames;
    if (script_->next.empty()) return script_->rest;
    const float p = script_->next.front();
    script_->next.pop_front();
    return p;
  }

  void reset() override { ++script_->resets; }

 private:
  std::shared_ptr<ScoreScript> script_;
};

}  // namespace tavro::vad::testing
