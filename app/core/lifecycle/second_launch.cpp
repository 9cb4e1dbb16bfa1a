#include "core/lifecycle/second_launch.h"

#include "base/log.h"
#include "core/app.h"
#include "core/main_window.h"
#include "core/window_actions/window_open.h"

namespace tavro::app::core {

std::string second_launch_window(App& app) {
  AppState& state = app.state();
  // A slot that cannot be read counts as an install under way: the set-up window shows either.
  const Result<bool> installing = state.install_job.held();
  if (!installing || *installing) return "setup";
  if (state.settings_error() || !app.derived().setup_done(state.settings_in_force())) return "setup";
  if (state.engine.engine_alive()) return main_window(app);
  return "start";
}

void second_launch(App& app, std::uint64_t argument_count) {
  if (argument_count >= 1) {
    base::log_line("second launch", "ignored " + std::to_string(argument_count) + " argument(s)");
  }
  app.tasks().spawn([&app] {
    const std::string label = second_launch_window(app);
    if (auto shown = open(app, label); !shown) {
      base::log_line("second launch", "could not show " + label + ": " + shown.error().message);
    }
  });
}

}  // namespace tavro::app::core
