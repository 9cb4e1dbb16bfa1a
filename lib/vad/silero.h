// The Silero voice-activity model (v5: one 2 × 1 × 128 state, an "sr" input), embedded in the program, and the
// seam the voice detector reads speech probabilities through.
//
//   auto silero = tavro::vad::SileroModel::create();           // one CPU thread, from the embedded bytes
//   if (!silero) return std::unexpected(silero.error());
//   auto p = tavro::vad::silero_step(**silero, frame);         // 512 normalised samples → probability
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "base/error.h"
#include "runtime/binding.h"
#include "runtime/session.h"
#include "runtime/tensor.h"

namespace tavro::vad {

inline constexpr std::size_t kSileroContext = 64;  // samples of the previous frame the model sees again
inline constexpr std::size_t kSileroState = 256;   // 2 × 1 × 128

// FrameScorer: what gives the voice detector one speech probability per 512-sample frame. The detector owns
// its scorer; tests hand in a scripted one.
class FrameScorer {
 public:
  virtual ~FrameScorer() = default;
  // score: the speech probability of one normalised frame of 512 samples. On failure the scorer's state is as
  // it was before the call.
  [[nodiscard]] virtual Result<float> score(std::span<const float> frame) = 0;
  // reset: back to the state at creation.
  virtual void reset() = 0;
  // input_room: 512 samples the caller may write the next frame into and then pass to score() as that frame, so
  // that a scorer whose model reads a buffer of its own takes the frame without a copy: the same samples for the
  // scorer's whole life, which stay as written until the next frame is written or the scorer is reset. Empty (the
  // default): the scorer has no such room.
  virtual std::span<float> input_room() { return {}; }
};

// silero_model_bytes: the embedded Silero model: the set-up's model with its 16 kHz graph alone, for the one shape
// of input this model binds (a window of 576 samples and a state of 2 x 1 x 128), its decisions on shapes worked
// out when it was written (tools/graphs/silero_16k.py); it answers as the whole model does at 16 kHz.
std::span<const std::uint8_t> silero_model_bytes();

// SileroModel: the model's session with its recurrent state and 64 samples of context. Not movable: its input
// tensors view its own buffers.
class SileroModel final : public FrameScorer {
 public:
  // create: a session for the embedded model, built with cpu_session_builder (one intra-op and one inter-op
  // thread), state and context zero. Fails with ONNX Runtime's error.
  [[nodiscard]] static Result<std::unique_ptr<SileroModel>> create();
  // create: the same over other bytes of the model (the set-up's own file, to compare with).
  [[nodiscard]] static Result<std::unique_ptr<SileroModel>> create(std::span<const std::uint8_t> model);

  SileroModel(const SileroModel&) = delete;
  SileroModel& operator=(const SileroModel&) = delete;

  [[nodiscard]] Result<float> score(std::span<const float> frame) override;
  void reset() override;
  // input_room: the model's own input after its context: a frame written there is scored where it lies.
  std::span<float> input_room() override { return std::span<float>(window_).subspan(kSileroContext); }

  // session: the session the model runs on (a benchmark runs a bare loop on the same weights beside it).
  const runtime::Session& session() const { return session_; }
  std::span<const float, kSileroState> state() const { return states_[current_]; }
  std::span<const float, kSileroContext> context() const {
    return std::span<const float, kSileroContext>(window_.data(), kSileroContext);
  }

 private:
  explicit SileroModel(runtime::Session session) : session_(std::move(session)) {}
  [[nodiscard]] Result<void> bind();
  friend Result<float> silero_step(SileroModel& model, std::span<const float> frame);

  runtime::Session session_;
  // The state and the buffer the next one lands in take turns: a step reads states_[current_] and writes the
  // other, which becomes the state only when the run succeeded, so a failed run leaves the state as it was.
  std::array<std::array<float, kSileroState>, 2> states_{};
  std::size_t current_ = 0;
  std::array<float, kSileroContext + 512> window_{};  // context, then the current frame
  std::int64_t rate_ = 16000;
  float probability_ = 0.0f;
  runtime::Tensor window_tensor_;
  std::array<runtime::Tensor, 2> state_tensors_;
  runtime::Tensor rate_tensor_;
  runtime::Tensor probability_tensor_;
  // bindings_[k]: every input and output bound once, the state read from states_[k] and written to the other.
  std::array<std::optional<runtime::Binding>, 2> bindings_;
  std::optional<runtime::RunOptions> run_options_;  // made once: a run without them makes its own each time
};

// silero_step: runs the model on 512 normalised samples: inputs "input" [1, 576] (context and frame), "state"
// [2, 1, 128] and "sr" (16000), bound once with the outputs "output" [1, 1] and "stateN" [2, 1, 128] (two such
// bindings, the state's two buffers taking turns), so that a step allocates and copies nothing of the state; returns
// the element of "output". A frame already in the model's input_room() is not copied. On success "stateN" replaces the
// state and the frame's last 64 samples become the next context; on failure both stay as they were. Fails with
// InvalidInput "Silero takes frames of 512 samples" for any other length (before the model runs), and with ONNX
// Runtime's error of the run (also when the model's outputs have other shapes).
[[nodiscard]] Result<float> silero_step(SileroModel& model, std::span<const float> frame);

}  // namespace tavro::vad
