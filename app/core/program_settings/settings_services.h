// The program's answers to what the values derived from the settings ask: the embedded catalogue, the real
// Korean streaming check, whether the PC's sound can be captured without the program's own, the default output
// device's name (asked of the PulseAudio server at each use) and the machine policy read afresh.
//
//   auto setup = tavro::app::settings::session_models(settings, program_settings_services(app));
#pragma once

#include <memory>

#include "platform/system_voices.h"
#include "settings/session/services.h"

namespace tavro::app::core {

class App;

// program_settings_services: the record above, over the App's application sound; cheap to make, made at each
// use.
settings::SettingsServices program_settings_services(const App& app);

// program_system_voices: the system's speech voices the program lists and reads with (espeak-ng here); the one
// place the program names their implementation.
std::shared_ptr<platform::SystemVoices> program_system_voices();

}  // namespace tavro::app::core
