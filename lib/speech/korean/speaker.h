// The Korean voice as the synthesizer reads with it: korean_voice_load behind KoreanSpeaker.
//
//   Synthesizer synthesizer(config, {.system = voices, .korean = korean_speaker_load});
#pragma once

#include <filesystem>
#include <memory>

#include "speech/korean_speaker.h"
#include "speech/speech_error.h"

namespace tavro::speech {

// korean_speaker_load: the Korean voice in `folder`, loaded and measured (korean_voice_load); its speak reads a
// line with korean_speak, handing no audio to the sink once `stop` is raised and ending the line at the next frame.
[[nodiscard]] SpeechResult<std::unique_ptr<KoreanSpeaker>> korean_speaker_load(const std::filesystem::path& folder);

}  // namespace tavro::speech
