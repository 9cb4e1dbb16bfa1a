#include "core/program_settings/settings_services.h"

#include "audio/capture.h"
#include "core/app.h"

namespace tavro::app {

settings::SettingsServices program_settings_services(const App& app) {
  settings::SettingsServices services;
  services.loopback_supported = [sound = app.app_sound()] { return audio::process_loopback_supported(sound.get()); };
  return services;
}

}  // namespace tavro::app
