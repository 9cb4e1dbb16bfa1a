// GPU facts on Linux. See "platform/gpu.h".
#pragma once

#include <memory>

#include "platform/gpu.h"

namespace tavro::platform {

// linux_gpu_facts: the GPU facts of this system. The machines this build targets have no GPU the program
// can use, so it answers "unknown": no adapters, no free memory.
std::unique_ptr<GpuFacts> linux_gpu_facts();

}  // namespace tavro::platform
