// Process ends through pidfds (Linux 5.3 and later). See "platform/process_watch.h".
#pragma once

#include <memory>

#include "platform/process_watch.h"

namespace tavro::platform {

// linux_process_watch: watches that poll a pidfd of the process, which becomes readable when it ends (also
// while it waits to be reaped). watch_end answers nullptr where the kernel has no pidfds or refuses one.
std::unique_ptr<ProcessWatch> linux_process_watch();

}  // namespace tavro::platform
