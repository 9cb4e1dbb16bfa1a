// The voice gate: a voice detector boxed for the engine parts that only need to know where utterances end.
//
//   std::unique_ptr<VoiceGate> gate = voice_gate_new(std::move(*detector));
//   auto step = gate->push(frame);                        // 512 samples
//   if (!step) log_line("tavro-engine", step.error().message);
//   else if (*step) mark_utterance((*step)->start, (*step)->end);
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "base/error.h"
#include "vad/voice_detector.h"

namespace tavro::engine {

// UtteranceBounds: where an utterance lies in the session's audio: [start, end) in samples.
struct UtteranceBounds {
  std::uint64_t start = 0;
  std::uint64_t end = 0;

  friend bool operator==(const UtteranceBounds&, const UtteranceBounds&) = default;
};

class VoiceGate {
 public:
  virtual ~VoiceGate() = default;

  // push: feeds one frame to the detector: the bounds of the utterance it closed (whose samples are dropped),
  // none when it closed none, or the detector's error.
  [[nodiscard]] virtual Result<std::optional<UtteranceBounds>> push(std::span<const float> samples) = 0;
};

// voice_gate_new: a gate owning `detector`.
std::unique_ptr<VoiceGate> voice_gate_new(vad::VoiceDetector detector);

// voice_gate_push: gate.push(samples).
[[nodiscard]] Result<std::optional<UtteranceBounds>> voice_gate_push(VoiceGate& gate, std::span<const float> samples);

}  // namespace tavro::engine
