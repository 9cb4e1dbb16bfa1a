/*
 * Wraps a voice detector behind the VoiceGate interface. A pushed frame goes to the owned
 * detector, and a closed utterance comes back as its bounds alone.
 */
#include "engine/listen/voice_gate.h"

#include <utility>

namespace tavro::engine {
namespace {

class DetectorGate final : public VoiceGate {
 public:
  explicit DetectorGate(vad::VoiceDetector detector) : detector_(std::move(detector)) {}

  [[nodiscard]] Result<std::optional<UtteranceBounds>> push(std::span<const float> samples) override {
    const auto step = TAVRO_TRY(vad::voice_detector_push(detector_, samples));
    if (!step.utterance) return std::optional<UtteranceBounds>{};
    const vad::Utterance& utterance = *step.utterance;
    // The end is exclusive: an utterance starting at 1,024 with 5,120 samples gives [1024, 6144).
    return UtteranceBounds{utterance.start, utterance.start + utterance.samples.size()};
  }

 private:
  vad::VoiceDetector detector_;
};

}  // namespace

std::unique_ptr<VoiceGate> voice_gate_new(vad::VoiceDetector detector) {
  return std::make_unique<DetectorGate>(std::move(detector));
}

Result<std::optional<UtteranceBounds>> voice_gate_push(VoiceGate& gate, std::span<const float> samples) {
  return gate.push(samples);
}

}  // namespace tavro::engine
