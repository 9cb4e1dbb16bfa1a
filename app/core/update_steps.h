// update_steps: the core's steps over the App that reach its UpdateHooks, kept apart from the record so that
// the record sits below the App that holds it.
#pragma once

#include "core/update_hooks.h"

namespace tavro::app::core {

class App;

// The core's steps that reach the hooks of the App (AppParts::updates), each nothing (none, false) when its hook
// is empty or set-up has not registered AppState yet.
void update_check_schedule(App& app);
std::optional<std::string> pending_update_version(App& app);

}  // namespace tavro::app::core
