/*
 * Each recognition call returns a ready-made error without looking at its arguments, so the
 * placeholders hold no state and any span, even an empty one, gets the same answer.
 */
#include "engine/models/placeholders.h"

namespace tavro::engine {
namespace {

asr::AsrError stopped_error() { return asr::AsrError::message("the recognizer stopped"); }
// A model error, unlike the plain message above: its kind is Model and its displayed text gains
// the prefix "unexpected model: ".
asr::AsrError gone_error() { return asr::AsrError::model("the recognizer was given back"); }

}  // namespace

asr::AsrResult<asr::Transcript> StoppedRecognizer::transcribe(std::span<const float>) {
  return std::unexpected(stopped_error());
}
asr::AsrResult<void> StoppedRecognizer::warm_up() { return std::unexpected(stopped_error()); }
asr::AsrResult<asr::Transcript> StoppedRecognizer::transcribe_stretch(std::uint64_t, std::span<const float>, bool) {
  return std::unexpected(stopped_error());
}

asr::AsrResult<asr::Transcript> GoneRecognizer::transcribe(std::span<const float>) {
  return std::unexpected(gone_error());
}
asr::AsrResult<void> GoneRecognizer::warm_up() { return std::unexpected(gone_error()); }
asr::AsrResult<asr::Transcript> GoneRecognizer::transcribe_stretch(std::uint64_t, std::span<const float>, bool) {
  return std::unexpected(gone_error());
}

}  // namespace tavro::engine
