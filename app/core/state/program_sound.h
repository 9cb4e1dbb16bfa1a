// The program's application sound over the desktop's sound server: its sessions (PulseAudio sink inputs), the
// process table, process ends through pidfds and the desktop's application names and icons. The shell makes
// one AppSound from it for the App (AppParts::app_sound); the application list of the pages reads it afresh.
//
//   parts.app_sound = tavro::app::program_app_sound();
#pragma once

#include <memory>

#include "audio/app_sound.h"

namespace tavro::app::core {

// program_app_sound_system: the record above, made anew at each call.
audio::AppSoundSystem program_app_sound_system();

// program_app_sound: an AppSound over program_app_sound_system (audio::app_sound_new).
std::shared_ptr<audio::AppSound> program_app_sound();

}  // namespace tavro::app::core
