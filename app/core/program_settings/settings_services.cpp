#include "core/program_settings/settings_services.h"

#include "audio/capture.h"

namespace tavro::app {

settings::SettingsServices program_settings_services() {
  settings::SettingsServices services;
  services.loopback_supported = [] { return audio::process_loopback_supported(nullptr); };
  return services;
}

}  // namespace tavro::app
