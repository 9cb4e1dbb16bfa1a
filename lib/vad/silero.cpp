/*
 * Runs the Silero network one frame at a time over buffers that the model object owns. Creation
 * builds a session and binds those buffers once; each step then fills the window, runs the binding
 * for the current state buffer and swaps the two buffers. The window, state and result are shared
 * between calls without a lock, so steps and resets on one model must not overlap.
 */
#include "vad/silero.h"

#include <algorithm>
#include <cstring>

#include "embedded/silero_vad.h"
#include "runtime/session_builder.h"
#include "vad/units.h"

namespace tavro::vad {

std::span<const std::uint8_t> silero_model_bytes() { return embedded::silero_vad(); }

Result<std::unique_ptr<SileroModel>> SileroModel::create() { return create(silero_model_bytes()); }

Result<std::unique_ptr<SileroModel>> SileroModel::create(std::span<const std::uint8_t> model_bytes) {
  auto builder = TAVRO_TRY(runtime::cpu_session_builder());
  auto session = TAVRO_TRY(builder.build_from_memory(model_bytes));
  // The object takes its final heap address before bind(), because the tensors made there point
  // into its members.
  std::unique_ptr<SileroModel> model(new SileroModel(std::move(session)));
  TAVRO_TRY(model->bind());
  return model;
}

Result<void> SileroModel::bind() {
  static constexpr std::int64_t kWindowShape[] = {1, kSileroContext + kFrameSamples};
  static constexpr std::int64_t kStateShape[] = {2, 1, 128};
  static constexpr std::int64_t kProbabilityShape[] = {1, 1};
  window_tensor_ = TAVRO_TRY(runtime::Tensor::view(std::span<float>(window_), kWindowShape));
  for (std::size_t k = 0; k < 2; ++k) {
    state_tensors_[k] = TAVRO_TRY(runtime::Tensor::view(std::span<float>(states_[k]), kStateShape));
  }
  rate_tensor_ = TAVRO_TRY(runtime::Tensor::view(std::span<std::int64_t>(&rate_, 1), {}));
  probability_tensor_ = TAVRO_TRY(runtime::Tensor::view(std::span<float>(&probability_, 1), kProbabilityShape));
  for (std::size_t k = 0; k < 2; ++k) {
    auto binding = TAVRO_TRY(runtime::Binding::create(session_));
    TAVRO_TRY(binding.bind_input("input", window_tensor_));
    TAVRO_TRY(binding.bind_input("state", state_tensors_[k]));
    TAVRO_TRY(binding.bind_input("sr", rate_tensor_));
    TAVRO_TRY(binding.bind_output("output", probability_tensor_));
    // The new state goes to the buffer that is not being read: binding 0 reads states_[0] and
    // writes states_[1], binding 1 the reverse.
    TAVRO_TRY(binding.bind_output("stateN", state_tensors_[1 - k]));
    bindings_[k].emplace(std::move(binding));
  }
  run_options_.emplace(TAVRO_TRY(runtime::RunOptions::create()));
  return {};
}

Result<float> SileroModel::score(std::span<const float> frame) { return silero_step(*this, frame); }

void SileroModel::reset() {
  for (auto& state : states_) state.fill(0.0f);
  current_ = 0;
  // This clears the input room as well as the context, so a frame has to be written there after a
  // reset, not before.
  window_.fill(0.0f);
}

Result<float> silero_step(SileroModel& model, std::span<const float> frame) {
  if (frame.size() != kFrameSamples) {
    return fail(ErrorKind::InvalidInput, "Silero takes frames of " + std::to_string(kFrameSamples) + " samples");
  }
  // The context stays in front; a failed run must leave it, so the frame overwrites only the part after it.
  float* const room = model.window_.data() + kSileroContext;
  // memmove allows a caller's span that partly overlaps the room.
  if (frame.data() != room) std::memmove(room, frame.data(), frame.size_bytes());
  TAVRO_TRY(model.bindings_[model.current_]->run(&*model.run_options_));
  model.current_ = 1 - model.current_;
  // With 64 samples of context and 512 of frame, elements 512 to 575 are copied to 0 to 63. The
  // frame's own part of the window is untouched, so callers can still read it there.
  std::copy(model.window_.end() - kSileroContext, model.window_.end(), model.window_.begin());
  return model.probability_;
}

}  // namespace tavro::vad
