// The process table read from /proc. See "platform/processes.h".
#pragma once

#include <memory>

#include "platform/processes.h"

namespace tavro::platform {

// linux_processes: the real process table. Never fails; each call reads /proc afresh.
std::unique_ptr<Processes> linux_processes();

}  // namespace tavro::platform
