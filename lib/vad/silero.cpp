#include "vad/silero.h"

#include <algorithm>

#include "embedded/silero_vad.h"
#include "runtime/session_builder.h"
#include "vad/units.h"

namespace tavro::vad {

std::span<const std::uint8_t> silero_model_bytes() { return embedded::silero_vad(); }

Result<std::unique_ptr<SileroModel>> SileroModel::create() {
  auto builder = TAVRO_TRY(runtime::cpu_session_builder());
  auto session = TAVRO_TRY(builder.build_from_memory(silero_model_bytes()));
  std::unique_ptr<SileroModel> model(new SileroModel(std::move(session)));
  TAVRO_TRY(model->bind());
  return model;
}

Result<void> SileroModel::bind() {
  static constexpr std::int64_t kWindowShape[] = {1, kSileroContext + kFrameSamples};
  static constexpr std::int64_t kStateShape[] = {2, 1, 128};
  auto window = TAVRO_TRY(runtime::Tensor::view(std::span<float>(window_), kWindowShape));
  auto state = TAVRO_TRY(runtime::Tensor::view(std::span<float>(state_), kStateShape));
  auto rate = TAVRO_TRY(runtime::Tensor::view(std::span<std::int64_t>(&rate_, 1), {}));
  window_tensor_ = std::move(window);
  state_tensor_ = std::move(state);
  rate_tensor_ = std::move(rate);
  return {};
}

Result<float> SileroModel::score(std::span<const float> frame) { return silero_step(*this, frame); }

void SileroModel::reset() {
  state_.fill(0.0f);
  window_.fill(0.0f);
}

Result<float> silero_step(SileroModel& model, std::span<const float> frame) {
  if (frame.size() != kFrameSamples) {
    return fail(ErrorKind::InvalidInput, "Silero takes frames of " + std::to_string(kFrameSamples) + " samples");
  }
  // The context stays in front; a failed run must leave it, so the frame overwrites only the part after it.
  std::copy(frame.begin(), frame.end(), model.window_.begin() + kSileroContext);

  static const char* const kOutputs[] = {"output", "stateN"};
  const runtime::Input inputs[] = {
      {"input", &model.window_tensor_}, {"state", &model.state_tensor_}, {"sr", &model.rate_tensor_}};
  auto outputs = model.session_.run(inputs, kOutputs);
  if (!outputs) return std::unexpected(outputs.error());
  auto probability = (*outputs)[0].data<float>();
  auto state = (*outputs)[1].data<float>();
  if (!probability) return std::unexpected(probability.error());
  if (!state) return std::unexpected(state.error());
  if (probability->empty() || state->size() != kSileroState) {
    return fail(ErrorKind::Internal, "the voice model gave outputs of an unexpected size");
  }
  std::copy(state->begin(), state->end(), model.state_.begin());
  std::copy(model.window_.end() - kSileroContext, model.window_.end(), model.window_.begin());
  return (*probability)[0];
}

}  // namespace tavro::vad
