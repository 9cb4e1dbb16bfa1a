// KoreanSpeaker: a loaded Korean voice as the synthesizer reads with it, and how a synthesizer loads one.
//
// The loader loads the voice's model set from a folder and measures its generation speed on the warm-up line;
// the synthesizer keeps the voice only while that speed keeps up with speech.
//
//   Synthesizer synthesizer(config, {.system = voices, .korean = my_korean_loader});
//   // korean_voice_get("ko-KR") calls my_korean_loader(folder) once, then asks seconds_per_frame()
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "base/stop_flag.h"
#include "runtime/accelerator.h"
#include "speech/speech_error.h"
#include "speech/voice_config.h"

namespace tavro::speech {

// The Korean voice's audio rate.
inline constexpr std::uint32_t kKoreanVoiceRate = 24000;

class KoreanSpeaker {
 public:
  virtual ~KoreanSpeaker() = default;

  // seconds_per_frame: the generation time of one frame measured at load (NaN when it could not be measured).
  virtual double seconds_per_frame() const = 0;
  // accelerator: where the voice runs.
  virtual runtime::Accelerator accelerator() const = 0;
  // speak: reads `text`, handing each chunk (kKoreanVoiceRate) to `sink` as soon as it is decoded. Looks at
  // `stop` between frames and chunks and ends early, successfully, once it is raised.
  [[nodiscard]] virtual SpeechResult<void> speak(std::string_view text, const ChunkSink& sink,
                                                 const base::StopFlag& stop) = 0;
};

// KoreanVoiceLoad: loads the Korean voice from a model folder and measures it.
using KoreanVoiceLoad =
    std::function<SpeechResult<std::unique_ptr<KoreanSpeaker>>(const std::filesystem::path& folder)>;

}  // namespace tavro::speech
