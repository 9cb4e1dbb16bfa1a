/*
 * Runs an ONNX speaker model over the log-mel features of a stretch and scales its answer to a
 * vector of length one. voice_embedding needs a session such as speaker_model_open builds; it
 * computes the features, reorders them for the model, runs it, then checks and scales the output.
 * Whichever step fails first ends the call with its own SpeakerError.
 */
#include "speakers/embedding.h"

#include <cmath>
#include <cstdint>
#include <system_error>

#include "runtime/session_builder.h"
#include "runtime/tensor.h"
#include "speakers/features.h"

namespace tavro::speakers {

SpeakerResult<runtime::Session> speaker_model_open(const std::filesystem::path& path) {
  std::error_code error;
  // The error_code overload does not throw: a status query that fails answers false and so ends as
  // NotFound too.
  if (!std::filesystem::is_regular_file(path, error)) {
    return std::unexpected(SpeakerError::message(path.string() + " not found", ErrorKind::NotFound));
  }
  // Not the shared CPU builder: this model always runs small, whatever the caller's thread override.
  auto builder = runtime::make_session_builder(
      runtime::SessionSettings{.intra_op_threads = 2, .inter_op_threads = 1, .allow_spinning = false});
  if (!builder) return std::unexpected(SpeakerError::model(builder.error()));
  auto session = builder->build_from_file(path);
  if (!session) return std::unexpected(SpeakerError::model(session.error()));
  return std::move(*session);
}

SpeakerResult<std::optional<std::vector<float>>> voice_embedding(runtime::Session& session,
                                                                 std::span<const float> samples) {
  const FeatureMatrix features = fbank_features(samples);
  if (features.frames == 0) return std::nullopt;
  const std::size_t frames = features.frames;
  // The features lie frame after frame, the model reads band after band. With 98 frames, band 2 of
  // frame 5 moves from 5 * 80 + 2 = 402 to 2 * 98 + 5 = 201.
  std::vector<float> band_major(frames * kBands);
  for (std::size_t t = 0; t < frames; ++t) {
    for (std::size_t b = 0; b < kBands; ++b) band_major[b * frames + t] = features.values[t * kBands + b];
  }
  std::int64_t length = static_cast<std::int64_t>(frames);
  const std::int64_t signal_shape[] = {1, static_cast<std::int64_t>(kBands), length};
  const std::int64_t length_shape[] = {1};
  auto signal = runtime::Tensor::view(std::span<float>(band_major), signal_shape);
  if (!signal) return std::unexpected(SpeakerError::model(signal.error()));
  auto lengths = runtime::Tensor::view(std::span<std::int64_t>(&length, 1), length_shape);
  if (!lengths) return std::unexpected(SpeakerError::model(lengths.error()));

  const runtime::Input inputs[] = {{"audio_signal", &*signal}, {"length", &*lengths}};
  const char* const outputs[] = {"embs"};
  auto result = session.run(inputs, outputs);
  if (!result) return std::unexpected(SpeakerError::model(result.error()));
  auto values = (*result)[0].data<float>();
  if (!values) return std::unexpected(SpeakerError::model(values.error()));

  std::vector<float> embedding(values->begin(), values->end());
  // Squares are summed in double because a float of 1e30 squared no longer fits a float. The
  // finite check has to come before scaling: one NaN would make the norm, and so the whole vector,
  // NaN.
  double squares = 0.0;
  for (float v : embedding) {
    if (!std::isfinite(v)) {
      return std::unexpected(SpeakerError::message("the embedding holds values that are not finite"));
    }
    squares += static_cast<double>(v) * v;
  }
  const float norm = static_cast<float>(std::sqrt(squares)) + 1e-9f;
  for (float& v : embedding) v /= norm;
  return embedding;
}

}  // namespace tavro::speakers
