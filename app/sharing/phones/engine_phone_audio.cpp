/*
 * Switches a session configuration over to the phones' audio hub, and to the viewing model when
 * one is given, if a phones server is running.
 */
#include "sharing/phones/engine_phone_audio.h"

#include <memory>

#include "core/app.h"
#include "sharing/common/sharing_slots.h"
#include "sharing/phones/phones_server.h"

namespace tavro::app::sharing {

void engine_use_phone_audio(core::App& app, engine::SessionConfig& config,
                            const std::optional<std::filesystem::path>& viewing_model) {
  std::shared_ptr<engine::PhoneAudio> hub =
      phones_slot(app.state()).running.read([](const std::shared_ptr<PhonesRunning>& running) noexcept {
        // The copied handle keeps the hub alive if the server stops after the read; a running
        // entry without a server counts as none.
        return running && running->server ? running->server->hub : std::shared_ptr<engine::PhoneAudio>();
      });
  if (!hub) return;
  config.audio_source = engine::AudioSource{.kind = engine::AudioSourceKind::Phones, .phones = std::move(hub)};
  // Without a viewing model the recogniser chosen earlier stays, and only the audio source has
  // changed.
  if (!viewing_model) return;
  config.recognizer_folder = engine::ModelFolder{.path = *viewing_model};
  config.recognizer_kind = static_cast<std::uint8_t>(asr::RecognizerKind::Whisper);
  // The viewing model is the recogniser itself now: no second Whisper is kept beside it.
  config.kept_whisper_folder.reset();
}

}  // namespace tavro::app::sharing
