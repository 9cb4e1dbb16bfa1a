// usage_steps: the core's steps over the App that reach its UsageHooks, kept apart from the record so that
// the record sits below the App that holds it.
#pragma once

#include "core/usage_hooks.h"

namespace tavro::app::core {

class App;

// The core's steps that reach the hooks of the App (AppParts::usage), each nothing when its hook is empty.
void usage_counts_set(App& app, bool on);
void usage_summary_send(App& app);

// usage_counts_settings_follower: a change of `usage_counts` switches counting to it, never on while the
// policy keeps the program offline or no service address is configured (usage_counts_allowed).
settings::SettingsFollower usage_counts_settings_follower(App& app);

}  // namespace tavro::app::core
