// The ducking of the viewing dub: while a dubbed line plays, the other applications' sound is lowered, and it
// comes back once the speech queue has gone idle.
//
//   SpeakingRequest request = speaking_request(voice);
//   dub_ducking_prepare(app, request, settings, loopback_supported);   // the dub voice now ducks, or is refused
//   whisper_start(app, request, services);
#pragma once

#include <memory>

#include "base/error.h"
#include "duck/ducker.h"
#include "duck/session_volumes.h"
#include "engine_host/whisper_start.h"
#include "settings/record.h"
#include "speech/voice_config.h"

namespace tavro::app::core {
class App;
}

namespace tavro::app::engine_host {

// DuckingObserver: line_started lowers the other applications, went_idle restores them.
class DuckingObserver final : public speech::SpeakingObserver {
 public:
  explicit DuckingObserver(std::shared_ptr<duck::Ducker> ducker) : ducker_(std::move(ducker)) {}
  void line_started() override { duck::ducker_lower(*ducker_); }
  void went_idle() override { duck::ducker_restore(*ducker_); }

 private:
  std::shared_ptr<duck::Ducker> ducker_;  // never null
};

// program_duck_volumes: the volume thread over the sound server's application sessions, this program's own
// process tree left alone (AppParts::duck_volumes of the program).
Result<std::shared_ptr<duck::SessionVolumes>> program_duck_volumes();

// dub_ducking_prepare: with a ducker, the config's observer ducks the other applications while it speaks.
void dub_ducking_prepare(speech::VoiceConfig& config, std::shared_ptr<duck::Ducker> ducker);

// dub_ducking_prepare: a session's speech request for `settings`: when they dub a video (settings::dub_wanted),
// one application's sound can be captured (`loopback_supported`) and the request holds the voice, the voice
// ducks through the program's service at the `dub_level` level, or, without a service, the request becomes
// the refusal "dub-unsupported". Any other request is left as it is.
void dub_ducking_prepare(app::core::App& app, SpeakingRequest& request, const settings::Settings& settings,
                         bool loopback_supported);

}  // namespace tavro::app::engine_host
