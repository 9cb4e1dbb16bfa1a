// account_steps: the core's steps over the App that reach its AccountHooks, kept apart from the record so that
// the record sits below the App that holds it.
#pragma once

#include "core/account_hooks.h"

namespace tavro::app::core {

class App;

// team_glossary: the team glossary through the App's hook; "" without the hook or a team glossary. The text the
// settings' effects and the start-up send as a session's team glossary.
std::string team_glossary(App& app);

// account_stop: the exit's step that ends the account's thread; nothing without the hook.
void account_stop(App& app);

}  // namespace tavro::app::core
