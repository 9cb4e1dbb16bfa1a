// The process hook for fatal internal errors: a docked caption strip must not keep its reserved screen
// space after the process is gone.
#pragma once

namespace tavro::app::core {

// app_bar_failure_hook: installs, in front of the handler that was there, the step that removes the docked
// caption strip's reservation (app_bar_remove) before the process ends on a fault. Called once, first thing.
void app_bar_failure_hook();

}  // namespace tavro::app::core
