// The bodies of the core's health steps (core::HealthHooks): the running marker, the crash records and the
// recent events log of this process, over the records folder of the App's environment.
//
//   options.health = tavro::app::os::program_health_hooks();   // app/main.cpp
#pragma once

#include "core/health_hooks.h"

namespace tavro::app::os {

// program_health_hooks: the hooks over program_running_marker and program_crash_records, whose crashes count
// into the program's usage records (program_usage_records).
core::HealthHooks program_health_hooks();

}  // namespace tavro::app::os
