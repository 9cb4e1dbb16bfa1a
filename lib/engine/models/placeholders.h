// Placeholder recognizers, and the engine's own small recognizer operations.
//
// Where a recognizer is taken away but its holder must keep a valid one, the engine puts a placeholder in
// its place: the session loop leaves Stopped after dropping a failing recognizer until a new one loads; the
// other side's thread leaves Gone after handing its recognizer over. Every recognition asked of them fails at
// once with a fixed text, so a late call is an ordinary recognition error instead of a touch of freed state;
// everything else answers with the interface's defaults. They never block.
//
//   std::unique_ptr<asr::Recognizer> recognizer = std::make_unique<StoppedRecognizer>();
//   recognizer->transcribe(samples).error().display();   // "the recognizer stopped"
#pragma once

#include <span>
#include <string>

#include "asr/recognizer.h"

namespace tavro::engine {

// Stopped: transcribe, warm_up and transcribe_stretch fail with the plain message "the recognizer stopped".
class StoppedRecognizer final : public asr::Recognizer {
 public:
  std::string describe() const override { return "Stopped"; }
  [[nodiscard]] asr::AsrResult<asr::Transcript> transcribe(std::span<const float> samples) override;
  [[nodiscard]] asr::AsrResult<void> warm_up() override;
  [[nodiscard]] asr::AsrResult<asr::Transcript> transcribe_stretch(std::uint64_t offset, std::span<const float> samples,
                                                                   bool partial) override;
};

// Gone: transcribe, warm_up and transcribe_stretch fail with the model error "the recognizer was given back"
// (displayed "unexpected model: the recognizer was given back").
class GoneRecognizer final : public asr::Recognizer {
 public:
  std::string describe() const override { return "Gone"; }
  [[nodiscard]] asr::AsrResult<asr::Transcript> transcribe(std::span<const float> samples) override;
  [[nodiscard]] asr::AsrResult<void> warm_up() override;
  [[nodiscard]] asr::AsrResult<asr::Transcript> transcribe_stretch(std::uint64_t offset, std::span<const float> samples,
                                                                   bool partial) override;
};

}  // namespace tavro::engine
