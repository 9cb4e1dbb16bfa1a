// SetupServices: what the install flows are given besides the application: the catalogue they choose from,
// the download options and the way a job's thread is started. The program passes the defaults; tests hand
// in a small catalogue, the test CA and a thread start that fails.
//
//   tavro::app::SetupServices services;                    // the program's catalogue and downloads
//   auto started = tavro::app::speaker_model_install(app, services);
#pragma once

#include <functional>
#include <memory>

#include "base/error.h"
#include "base/thread.h"
#include "core/program_settings/settings_services.h"
#include "models/catalogue.h"
#include "models/fetch/download_component.h"
#include "models/manifest.h"
#include "platform/audio.h"
#include "platform/linux/pulse_audio.h"
#include "platform/system_voices.h"

namespace tavro::app::core {
class App;
}  // namespace tavro::app::core

namespace tavro::app::setup {

struct SetupServices {
  // The catalogue; never null, and it outlives every job started with it.
  const models::Manifest* catalogue = &models::manifest();
  // The download options of a job, read when it starts; none: models::program_fetch_options over the App's
  // environment.
  std::function<Result<models::FetchOptions>(core::App&)> fetch_options;
  // Starts a job's thread; base::spawn_thread unless a test hands in another.
  std::function<Result<base::Thread>(base::ThreadOptions, std::function<void()>)> start_thread = base::spawn_thread;
  // The system's speech voices the earphone voices list besides the built-in ones; never answers null.
  std::function<std::shared_ptr<platform::SystemVoices>()> system_voices = core::program_system_voices;
  // The audio devices a test meter captures from, made for each meter; the user's PulseAudio server unless a
  // test hands in its own.
  std::function<std::shared_ptr<platform::AudioSystem>()> level_audio = [] {
    return std::shared_ptr<platform::AudioSystem>(platform::pulse_audio_system());
  };
};

}  // namespace tavro::app::setup
