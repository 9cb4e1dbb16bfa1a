// The usage records' bodies of the core's usage steps (core::UsageHooks), over one UsageRecords for the run on
// the system clock.
//
//   options.usage = tavro::app::os::program_usage_hooks();   // app/main.cpp
#pragma once

#include <memory>

#include "core/usage_hooks.h"
#include "os/usage/usage_records.h"

namespace tavro::app::os {

// usage_hooks_over: the hooks over `records`: the folder (core::state_folder of the App's environment), the
// switch, the summary sent to the App's service address (read afresh, as the machine policy) with the
// program's version, the host's events and the session's end.
core::UsageHooks usage_hooks_over(std::shared_ptr<UsageRecords> records,
                                  tavro::account::AccountClientOptions client = {});

// program_usage_records: the process's one UsageRecords, on base::system_clock() (the crash records count
// their crashes into it too).
std::shared_ptr<UsageRecords> program_usage_records();

// program_usage_hooks: usage_hooks_over program_usage_records().
core::UsageHooks program_usage_hooks();

}  // namespace tavro::app::os
