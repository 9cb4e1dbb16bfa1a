/*
 * Turns a configuration and the system's services into a running queue, stopping at the first step
 * that fails. It checks that a voice exists, opens the output, builds the rotation if wanted and
 * starts the queue. One OutputNotice goes to both the output and the queue, which is how the
 * output's notice reaches callers.
 */
#include "speech/speech_start.h"

#include <utility>

#include "speech/play/audio_output.h"
#include "speech/speech_queue.h"
#include "speech/synthesizer.h"
#include "speech/voice_id.h"

namespace tavro::speech {

SpeechResult<StartedSpeech> speech_output_start(const VoiceConfig& config, const SpeechServices& services) {
  // A configured cloud voice skips this check, so the queue may start for a language no local
  // voice speaks.
  if (!config.cloud) {
    const bool available = TAVRO_TRY(voice_available(*services.system, config));
    if (!available) return std::unexpected(SpeechError::no_voice(config.language));
  }
  auto notice = std::make_shared<OutputNotice>();
  auto output =
      TAVRO_TRY(output_open({.playback = services.playback, .clock = services.clock},
                            config.device ? std::optional<std::string_view>(*config.device) : std::nullopt, notice));
  std::shared_ptr<VoiceRotation> rotation;
  if (config.per_speaker) {
    std::optional<std::string_view> chosen;
    if (auto found = config.voices.find(voice_key(config.language)); found != config.voices.end()) {
      chosen = found->second;
    }
    rotation = voice_rotation_new(config.language,
                                  voices_for_language(*services.system, config.language, config.models), chosen);
  }
  // The stop flag does not exist yet: speech_queue_start creates it and hands it to the factory
  // below. The factory runs on the worker, so it captures copies.
  SynthesizerServices voices{.system = services.system, .korean = services.korean, .stop = nullptr};
  return speech_queue_start(config, {.reader =
                                         [config, voices](std::shared_ptr<const base::StopFlag> stop) mutable {
                                           voices.stop = std::move(stop);
                                           return synthesizer_reader(config, voices);
                                         },
                                     .player = output_player(std::move(output)),
                                     .notice = std::move(notice),
                                     .rotation = std::move(rotation),
                                     .clock = services.clock});
}

}  // namespace tavro::speech
