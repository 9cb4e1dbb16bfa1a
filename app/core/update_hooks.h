// UpdateHooks: what the core asks of the updater (app/os), which sits above it. app/os fills the record
// (os::program_update_hooks) and app/main.cpp hands it to the App, as it hands in the sharing hooks; an empty
// hook does nothing (or answers that no update waits and checks are not allowed).
//
//   options.updates = os::program_update_hooks();
//   update_check_schedule(app);                       // the start-up's step
//   auto version = pending_update_version(app);       // the tray's update item
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tavro::app::core {

class App;

struct UpdateHooks {
  // startup_check: the start-up's check, started in the background when automatic checks are allowed; it
  // tells every window ("update-available") only when it found a release.
  std::function<void(App&)> startup_check;
  // pending_version: the version of the release the last check found, while it waits for the user.
  std::function<std::optional<std::string>(App&)> pending_version;
  // configured: whether updates can work in this build (get_settings' "updates": the settings page then offers
  // its check, also while the start-up check is turned off).
  std::function<bool(App&)> configured;
};

}  // namespace tavro::app::core
