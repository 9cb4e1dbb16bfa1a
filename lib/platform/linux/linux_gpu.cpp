#include "platform/linux/linux_gpu.h"

namespace tavro::platform {
namespace {

class NoGpu final : public GpuFacts {
 public:
  std::vector<GpuAdapter> adapters() override { return {}; }
  std::optional<std::uint64_t> free_memory(std::optional<std::uint32_t>) override { return std::nullopt; }
};

}  // namespace

std::unique_ptr<GpuFacts> linux_gpu_facts() { return std::make_unique<NoGpu>(); }

}  // namespace tavro::platform
