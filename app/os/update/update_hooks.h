// The updater's bodies of the core's update steps (core::UpdateHooks), over one UpdatePending for the run.
//
//   options.updates = tavro::app::os::program_update_hooks();   // app/main.cpp
#pragma once

#include "core/update_hooks.h"

namespace tavro::app::os {

// program_update_hooks: the start-up check, the pending version and whether checks may run.
core::UpdateHooks program_update_hooks();

}  // namespace tavro::app::os
