// Programs run as child processes that end with this program (base/child.h). See "platform/programs.h".
#pragma once

#include <memory>

#include "platform/programs.h"

namespace tavro::platform {

// linux_programs: runs each program as a child process and waits for it.
std::unique_ptr<Programs> linux_programs();

}  // namespace tavro::platform
