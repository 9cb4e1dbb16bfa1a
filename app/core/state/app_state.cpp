#include "core/state/app_state.h"

namespace tavro::app::core {

AppState::AppState(std::unique_ptr<settings::SettingsFile> file, settings::Settings in_force, bool first_run,
                   std::shared_ptr<engine::LiveWarmShare> warm)
    : settings_file_(std::move(file)),
      first_language(first_run),
      settings(std::move(in_force)),
      engine(std::move(warm)) {}

AppState::~AppState() {
  assist.speak_to_type.stop();
  usage.stop();
  engine.engine_stop();
}

}  // namespace tavro::app::core
