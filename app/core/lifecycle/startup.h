// The start-up order: what the set-up hook does, once, on the user interface thread, after the event loop is
// ready and before any window exists.
//
//  1. data of the former application identifier (none here)    9. preview windows; the tray icon
//  2. the previous run's markers                               10. the auto-listen watcher (not in preview)
//  3. the share folder deleted                                 11. shortcuts, the ducking journal, the update
//  4. the web profile reset                                        check, meeting housekeeping, the account
//  5. the settings file's path                                     and its glossaries to the engine's host
//                                                              12. the set-up flow's checks (set-up done)
//  6. the settings read, the machine policy applied, an unset  13. the in-process marker and model opener;
//     prepare_at_open decided by the memory                        the usage loop
//  7. AppState registered; theme watcher, the run's facts for  14. an earlier crash's report (set-up done)
//     get_settings, own voice, the microphone's voice mode,    15. the warm-up's keep time; prepare_at_open
//     the live-activity flag, the phone recogniser's line      16. the rehearsal drive hook
//  8. the first window
//
// Steps of features not built yet run in their places and do nothing ("core/lifecycle/later_steps.h").
//
//   if (auto ready = app_setup(app); !ready) fatal("Failed to setup app: " + ready.error().message);
#pragma once

#include <string>

#include "base/error.h"
#include "settings/record.h"

namespace tavro::app::core {

class App;

// first_window: "setup" when set-up is not done (an unreadable settings file counts as not done, preview mode
// as done); otherwise the live window (main_window) when the settings file was chosen through TAVRO_CONFIG or
// preview mode is on, else "start".
std::string first_window(bool setup_done, bool settings_error, bool chosen_from_outside, bool preview,
                         const settings::Settings& settings, bool one_on_one);

// app_setup: the sixteen steps. Fails with the text of the first step that fails set-up: opening the first
// window, making the tray icon, loading the account state.
[[nodiscard]] Result<void> app_setup(App& app);

}  // namespace tavro::app::core
