// One stretch through Parakeet: features, encoder, greedy decoding.
#include <algorithm>

#include "asr/parakeet/parakeet.h"
#include "asr/parakeet/tdt.h"
#include "runtime/gpu_turns.h"
#include "runtime/session_builder.h"
#include "runtime/tensor.h"

namespace tavro::asr {
namespace {

namespace rt = runtime;

// Builds the shape part of run_encoder's error message: {1, 512, 7} becomes "[1, 512, 7]", and an
// empty shape becomes "[]".
std::string shape_text(const std::vector<std::int64_t>& shape) {
  std::string text = "[";
  for (std::size_t i = 0; i < shape.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(shape[i]);
  }
  return text + "]";
}

// Converts a refused tensor into an Inference error, so the callers below can hand it on
// unchanged.
template <class T>
AsrResult<rt::Tensor> view(std::span<T> data, std::span<const std::int64_t> shape) {
  auto tensor = rt::Tensor::view(data, shape);
  if (!tensor) return std::unexpected(AsrError::inference(tensor.error()));
  return std::move(*tensor);
}

// Features: [M, T] row-major, with the valid length L.
struct Features {
  std::vector<float> values;
  std::size_t mels = 0;
  std::size_t frames = 0;
  // Kept as the preprocessor reported it. widen leaves it alone, so the encoder still learns how
  // many frames are real once padding has been added.
  std::int64_t length = 0;
};

[[nodiscard]] AsrResult<Features> run_features(rt::Session& preprocessor, std::span<const float> samples) {
  // The samples arrive as const floats, while the tensor is made over a span of plain float, hence
  // a copy that lives until the run is over.
  std::vector<float> wave(samples.begin(), samples.end());
  std::int64_t count = static_cast<std::int64_t>(wave.size());
  const std::int64_t wave_shape[] = {1, count};
  const std::int64_t lens_shape[] = {1};
  auto waveforms = view(std::span(wave), wave_shape);
  if (!waveforms) return std::unexpected(std::move(waveforms.error()));
  auto lens = TAVRO_TRY(view(std::span(&count, 1), lens_shape));

  static const char* const kOutputs[] = {"features", "features_lens"};
  const rt::Input inputs[] = {{"waveforms", &*waveforms}, {"waveforms_lens", &lens}};
  auto outputs = preprocessor.run(inputs, kOutputs);
  if (!outputs) return std::unexpected(AsrError::inference(outputs.error()));
  auto shape = (*outputs)[0].shape();
  if (!shape) return std::unexpected(AsrError::inference(shape.error()));
  auto values = (*outputs)[0].data<float>();
  if (!values) return std::unexpected(AsrError::inference(values.error()));
  auto lengths = (*outputs)[1].data<std::int64_t>();
  if (!lengths) return std::unexpected(AsrError::inference(lengths.error()));

  // Negative sizes are refused before the casts to size_t below, and the value count must equal
  // rows times frames, because widen copies whole rows by these numbers. A shape of [1, 80, 300]
  // needs exactly 24000 values.
  const auto& dims = *shape;
  if (dims.size() != 3 || dims[0] != 1 || dims[1] < 0 || dims[2] < 0 ||
      values->size() != static_cast<std::size_t>(dims[1] * dims[2])) {
    return std::unexpected(AsrError::model("bad preprocessor output shape"));
  }
  if (lengths->empty()) return std::unexpected(AsrError::model("no feature lengths"));
  // The values are copied out because the output tensors are locals and end with this function.
  return Features{.values = std::vector<float>(values->begin(), values->end()),
                  .mels = static_cast<std::size_t>(dims[1]),
                  .frames = static_cast<std::size_t>(dims[2]),
                  .length = (*lengths)[0]};
}

// widen: the features on a time axis of `frames` (≥ their own), zero after each row's values.
void widen(Features& features, std::size_t frames) {
  if (frames == features.frames) return;
  // A longer time axis changes where each row starts, so the rows go to a new zeroed buffer. With
  // 2 rows of 3 frames widened to 5, row 1 moves from index 3 to index 5, and indexes 3, 4, 8 and
  // 9 stay zero. A target below features.frames would make the copies overlap and run past the
  // end.
  std::vector<float> wide(features.mels * frames, 0.0f);
  for (std::size_t m = 0; m < features.mels; ++m) {
    std::copy_n(features.values.begin() + static_cast<std::ptrdiff_t>(m * features.frames), features.frames,
                wide.begin() + static_cast<std::ptrdiff_t>(m * frames));
  }
  features.values = std::move(wide);
  // Updated last, since the copy loop reads the old frame count as its source stride.
  features.frames = frames;
}

// run_encoder: the encoded frames, frame-major (1024 values per frame), as many as the encoded length allows.
// The GPU turn is held from before the run options until the outputs are rearranged and released.
[[nodiscard]] AsrResult<std::vector<float>> run_encoder(Parakeet& parakeet, Features& features) {
  // Holds the padded frame count, since widen has already run; the separate length input carries
  // the unpadded one.
  const std::int64_t signal_shape[] = {1, static_cast<std::int64_t>(features.mels),
                                       static_cast<std::int64_t>(features.frames)};
  const std::int64_t length_shape[] = {1};
  auto signal = TAVRO_TRY(view(std::span(features.values), signal_shape));
  auto length = view(std::span(&features.length, 1), length_shape);
  if (!length) return std::unexpected(std::move(length.error()));

  // Declared ahead of the options and outputs because locals are destroyed in reverse order: both
  // are gone before the turn is given back, on the error returns too.
  rt::GpuTurn turn(parakeet.accelerator);
  auto options = rt::shrinking_run_options(parakeet.accelerator);
  if (!options) return std::unexpected(AsrError::inference(options.error()));
  static const char* const kOutputs[] = {"outputs", "encoded_lengths"};
  const rt::Input inputs[] = {{"audio_signal", &signal}, {"length", &*length}};
  auto outputs = parakeet.encoder.run(inputs, kOutputs, &*options);
  if (!outputs) return std::unexpected(AsrError::inference(outputs.error()));
  auto shape = (*outputs)[0].shape();
  if (!shape) return std::unexpected(AsrError::inference(shape.error()));
  auto values = (*outputs)[0].data<float>();
  if (!values) return std::unexpected(AsrError::inference(values.error()));
  auto lengths = (*outputs)[1].data<std::int64_t>();
  if (!lengths) return std::unexpected(AsrError::inference(lengths.error()));

  const auto& dims = *shape;
  constexpr auto kWidth = static_cast<std::int64_t>(kParakeetEncoderWidth);
  // The copy loop below reads kParakeetEncoderWidth rows of dims[2] values without further checks,
  // so both the width and the total must match exactly here.
  if (dims.size() != 3 || dims[0] != 1 || dims[1] != kWidth || dims[2] < 0 ||
      values->size() != static_cast<std::size_t>(dims[2] * kWidth)) {
    return std::unexpected(AsrError::model("encoder output of shape " + shape_text(dims) + ", expected [1, 1024, T]"));
  }
  if (lengths->empty()) return std::unexpected(AsrError::model("no encoded lengths"));
  const auto f = static_cast<std::size_t>(dims[2]);
  // The negative case is clamped first, as a cast of -3 to size_t would be huge and min would then
  // pick all f frames. With f = 40, a length of -3 gives 0, 30 gives 30 and 50 gives 40.
  const std::size_t used = std::min(f, static_cast<std::size_t>(std::max<std::int64_t>((*lengths)[0], 0)));

  std::vector<float> frames(used * kParakeetEncoderWidth);
  const float* out = values->data();
  for (std::size_t t = 0; t < used; ++t) {
    float* frame = frames.data() + t * kParakeetEncoderWidth;
    // Transposes from one row per channel to one block per frame. The source stride is f, not
    // used, because the rows still contain the frames being dropped. With f = 40, channel 2 of
    // frame 5 is read at 2 * 40 + 5 = 85 and written at 5 * 1024 + 2 = 5122.
    for (std::size_t c = 0; c < kParakeetEncoderWidth; ++c) frame[c] = out[c * f + t];
  }
  return frames;
}

// DecoderJoint: the decoder session as a JointStep; it keeps the last run's outputs alive for the spans it
// hands back.
class DecoderJoint {
 public:
  // Only a reference is kept, so the session must outlive this object.
  explicit DecoderJoint(rt::Session& session) : session_(session) {}

  [[nodiscard]] AsrResult<JointOutput> operator()(std::span<float> frame, std::int32_t target, std::span<float> state1,
                                                  std::span<float> state2) {
    static constexpr std::int64_t kFrameShape[] = {1, static_cast<std::int64_t>(kParakeetEncoderWidth), 1};
    static constexpr std::int64_t kTargetShape[] = {1, 1};
    static constexpr std::int64_t kLengthShape[] = {1};
    // 2 * 1 * 640 = 1280 values, which is the kDecoderStateSize that tdt_greedy_decode allocates
    // for each state.
    static constexpr std::int64_t kStateShape[] = {2, 1, 640};
    target_ = target;
    auto frame_tensor = TAVRO_TRY(view(frame, kFrameShape));
    auto target_tensor = TAVRO_TRY(view(std::span(&target_, 1), kTargetShape));
    auto length_tensor = TAVRO_TRY(view(std::span(&target_length_, 1), kLengthShape));
    auto state1_tensor = TAVRO_TRY(view(state1, kStateShape));
    auto state2_tensor = TAVRO_TRY(view(state2, kStateShape));

    static const char* const kOutputs[] = {"outputs", "output_states_1", "output_states_2"};
    const rt::Input inputs[] = {{"encoder_outputs", &frame_tensor},
                                {"targets", &target_tensor},
                                {"target_length", &length_tensor},
                                {"input_states_1", &state1_tensor},
                                {"input_states_2", &state2_tensor}};
    auto outputs = session_.run(inputs, kOutputs);
    if (!outputs) return std::unexpected(AsrError::inference(outputs.error()));
    // Replacing the member drops the previous step's tensors, which ends the spans of the previous
    // JointOutput. The decoding loop is unaffected because it passes in its own copies of the
    // states.
    outputs_ = std::move(*outputs);
    auto scores = outputs_[0].data<float>();
    if (!scores) return std::unexpected(AsrError::inference(scores.error()));
    auto next1 = outputs_[1].data<float>();
    if (!next1) return std::unexpected(AsrError::inference(next1.error()));
    auto next2 = outputs_[2].data<float>();
    if (!next2) return std::unexpected(AsrError::inference(next2.error()));
    return JointOutput{.scores = *scores, .state1 = *next1, .state2 = *next2};
  }

 private:
  rt::Session& session_;
  std::int32_t target_ = 0;
  // Stays 1, since each step sends a single target token. It is a member so that the tensor has an
  // address to view.
  std::int32_t target_length_ = 1;
  std::vector<rt::Tensor> outputs_;
};

}  // namespace

// Chains the three stages, each working on the result of the one before; the first failure ends
// the run and no partial transcript is returned. The GPU turn belongs to run_encoder alone, so it
// is already given back when decoding starts.
AsrResult<Transcript> parakeet_run(Parakeet& parakeet, std::span<const float> samples) {
  // No samples is a success with no words, and no session is run for it.
  if (samples.empty()) return Transcript{};
  auto features = TAVRO_TRY(run_features(parakeet.preprocessor, samples));
  // Padding happens between the two sessions, so the encoder sees the frame count picked by
  // parakeet_encoder_frames instead of the stretch's own.
  widen(features, parakeet_encoder_frames(features.frames, parakeet.min_frames, parakeet.frame_bucket));
  auto frames = TAVRO_TRY(run_encoder(parakeet, features));

  DecoderJoint joint(parakeet.decoder);
  // std::ref makes the step function call this very joint instead of a copy, so the outputs behind
  // the returned spans stay in one place.
  auto words =
      tdt_greedy_decode(frames, kParakeetEncoderWidth, parakeet.vocab, parakeet.blank, parakeet.boost, std::ref(joint));
  if (!words) return std::unexpected(std::move(words.error()));
  return Transcript{.words = std::move(*words), .mean_log_prob = std::nullopt};
}

}  // namespace tavro::asr
