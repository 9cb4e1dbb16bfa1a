/*
 * Makes the dub voice lower the other applications by giving its speech configuration a
 * DuckingObserver. The session overload decides whether ducking applies, sets the level on the
 * app's ducker and passes it to the overload that attaches the observer. It has to run before the
 * speech starts from that configuration.
 */
#include "engine_host/dub_ducking.h"

#include <utility>

#include "core/ducking/ducking.h"
#include "duck/volume_thread.h"
#include "platform/linux/proc_processes.h"
#include "platform/linux/pulse_app_audio.h"
#include "platform/process_watch.h"
#include "settings/derived/features.h"
#include "settings/session/voice.h"

namespace tavro::app::engine_host {

Result<std::shared_ptr<duck::SessionVolumes>> program_duck_volumes() {
  auto volumes =
      duck::volume_thread_start({.apps = std::shared_ptr<platform::AppAudio>(platform::pulse_app_audio()),
                                 .processes = std::shared_ptr<platform::Processes>(platform::linux_processes()),
                                 .own_pid = platform::own_pid()});
  if (!volumes) return std::unexpected(volumes.error());
  return std::shared_ptr<duck::SessionVolumes>(std::move(*volumes));
}

void dub_ducking_prepare(speech::VoiceConfig& config, std::shared_ptr<duck::Ducker> ducker) {
  // Without a ducker the configuration keeps whatever observer it had.
  if (ducker) config.observer = std::make_shared<DuckingObserver>(std::move(ducker));
}

void dub_ducking_prepare(app::core::App& app, SpeakingRequest& request, const settings::Settings& settings,
                         bool loopback_supported) {
  auto* config = std::get_if<speech::VoiceConfig>(&request);
  if (config == nullptr || !settings::dub_wanted(settings) || !loopback_supported) return;
  std::shared_ptr<duck::Ducker> ducker = app::core::ducker_get(app);
  if (!ducker) {
    // This assignment destroys the VoiceConfig that `config` points into, so nothing may use the
    // pointer afterwards; hence the return.
    request = SpeakingRefusal{.reason = std::string(settings::kDubUnsupported)};
    return;
  }
  // Set before the observer is attached, so the first line already ducks to this level.
  duck::ducker_set_level(*ducker, app::core::ducking_level(settings.dub_level));
  dub_ducking_prepare(*config, std::move(ducker));
}

}  // namespace tavro::app::engine_host
