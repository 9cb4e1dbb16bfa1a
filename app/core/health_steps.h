// health_steps: the core's steps over the App that reach its HealthHooks, kept apart from the record so that
// the record sits below the App that holds it.
#pragma once

#include "core/health_hooks.h"

namespace tavro::app::core {

class App;

// The core's steps that reach the hooks of the App (AppParts::health), each nothing when its hook is empty.
void run_markers_read(App& app);
bool crash_start_check(App& app, bool in_app_marker);
void earlier_crash_offer(App& app);
void run_markers_delete(App& app);

}  // namespace tavro::app::core
