// The values derived from the settings that the start-up and the window code ask for, as functions the
// application is given. The settings' own derivations fill them in; until they do, set-up counts as not done,
// no settings are ready to listen and no session configuration can be built, so no models are prepared.
#pragma once

#include <functional>

#include "base/error.h"
#include "engine/session_config.h"
#include "settings/record.h"

namespace tavro::app {

class App;

struct SettingsDerived {
  // setup_done: the model files the settings name exist and the notices were accepted.
  std::function<bool(const settings::Settings&)> setup_done = [](const settings::Settings&) { return false; };
  // ready_to_listen: the models the settings name are installed; `relaxed` while the set-up window is open.
  std::function<bool(const settings::Settings&, bool relaxed)> ready_to_listen = [](const settings::Settings&, bool) {
    return false;
  };
  // session_config_build: the session configuration of the settings.
  std::function<Result<engine::SessionConfig>(App&, const settings::Settings&)> session_config_build =
      [](App&, const settings::Settings&) -> Result<engine::SessionConfig> {
    return fail(ErrorKind::Unsupported, "sessions cannot be configured yet");
  };
};

}  // namespace tavro::app
