#include "core/state/program_sound.h"

#include "platform/linux/desktop_catalog.h"
#include "platform/linux/pidfd_watch.h"
#include "platform/linux/proc_processes.h"
#include "platform/linux/pulse_app_audio.h"

namespace tavro::app::core {

audio::AppSoundSystem program_app_sound_system() {
  return audio::AppSoundSystem{.apps = std::shared_ptr<platform::AppAudio>(platform::pulse_app_audio()),
                               .processes = std::shared_ptr<platform::Processes>(platform::linux_processes()),
                               .watch = std::shared_ptr<platform::ProcessWatch>(platform::linux_process_watch()),
                               .catalog = std::shared_ptr<platform::AppCatalog>(platform::desktop_catalog()),
                               .own_pid = platform::own_pid()};
}

std::shared_ptr<audio::AppSound> program_app_sound() { return audio::app_sound_new(program_app_sound_system()); }

}  // namespace tavro::app::core
