// own_process_running: whether the process `pid` runs and is this program, so that its run file and its
// running marker are left alone: its executable's name, lower-cased, holds "tavro". A process table that
// cannot be read counts as running (its files are left rather than turned into reports).
#pragma once

#include <cstdint>

#include "platform/processes.h"

namespace tavro::app::os {

bool own_process_running(platform::Processes& processes, std::uint32_t pid);

}  // namespace tavro::app::os
