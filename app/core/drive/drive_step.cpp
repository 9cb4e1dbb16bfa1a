#include "core/drive/drive_step.h"

#include <array>
#include <utility>

#include "core/app.h"
#include "core/engine_slot/engine_actions.h"
#include "core/main_window.h"
#include "core/state/app_state.h"
#include "core/window_actions/live_windows.h"

namespace tavro::app::core {
namespace {

constexpr std::array<std::pair<std::string_view, DriveAction>, 6> kWords{{
    {"start", DriveAction::Start},
    {"end", DriveAction::End},
    {"pause", DriveAction::Pause},
    {"resume", DriveAction::Resume},
    {"restart", DriveAction::Restart},
    {"quit", DriveAction::Quit},
}};

}  // namespace

std::optional<DriveAction> drive_action_of(std::string_view word) {
  for (const auto& [name, action] : kWords) {
    if (name == word) return action;
  }
  return std::nullopt;
}

void drive_step(App& app, DriveAction action) {
  switch (action) {
    case DriveAction::Start:
      // As the tray's Start does, the meeting's window comes up: a driven meeting shows its captions.
      start_session(app);
      open_task(app, main_window(app));
      return;
    case DriveAction::End:
      if (app.stop_listening()) app.stop_listening()(app);
      return;
    case DriveAction::Pause:
    case DriveAction::Resume:
      if (app.pause_listening()) app.pause_listening()(app, action == DriveAction::Pause);
      return;
    case DriveAction::Restart:
      if (app.state().engine.engine_present() && app.restart_engine()) {
        app.restart_engine()(app, app.state().settings_in_force());
      }
      return;
    case DriveAction::Quit: app.request_exit(0); return;
  }
}

}  // namespace tavro::app::core
