// The services the settings' derived values ask of the program: the model catalogue, whether the Korean
// streaming recognizer can start, whether the PC's sound can be captured without the program's own.
//
//   auto setup = settings::session_models(settings, program_settings_services());
#pragma once

#include "settings/services.h"

namespace tavro::app {

// program_settings_services: the services over the program's own catalogue and audio.
settings::SettingsServices program_settings_services();

}  // namespace tavro::app
