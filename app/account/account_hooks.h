// The account's bodies of the core's and the engine host's steps, for app/main.cpp to hand to the App.
//
//   options.account = tavro::app::account::program_account_hooks();
#pragma once

#include "core/account_hooks.h"

namespace tavro::app::account {

// program_account_hooks: account_state_new with the program's vault and roots, service_base_url,
// cloud_access_attach and cloud_voice_start.
core::AccountHooks program_account_hooks();

}  // namespace tavro::app::account
