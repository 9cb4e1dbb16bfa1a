/*
 * Gathers the playback, voices and clock that speech output needs on this system, and starts
 * speech with them.
 */
#include "engine_host/program_speech.h"

#include <memory>

#include "base/clock.h"
#include "core/program_settings/settings_services.h"
#include "platform/linux/pulse_playback.h"
#include "speech/korean/speaker.h"

namespace tavro::app::engine_host {

speech::SpeechServices program_speech_services() {
  // Made at the first call and shared by the later ones, so every SpeechServices handed out holds
  // the same playback.
  static const std::shared_ptr<platform::AudioPlayback> playback = platform::pulse_playback();
  return {.playback = playback,
          .system = app::core::program_system_voices(),
          .korean = speech::korean_speaker_load,
          .clock = &base::system_clock()};
}

speech::SpeechResult<speech::StartedSpeech> program_speech_start(const speech::VoiceConfig& config) {
  return speech::speech_output_start(config, program_speech_services());
}

}  // namespace tavro::app::engine_host
