// GPU facts for tests: they answer what the test set. See "platform/gpu.h".
//
//   tavro::platform::FakeGpuFacts gpu;
//   gpu.set_adapters({{.index = 0, .name = "Test GPU", .dedicated_memory = 8ull << 30, .software = false}});
//   gpu.set_free_memory(0, 6ull << 30);
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/gpu.h"

namespace tavro::platform {

// FakeGpuFacts: starts as "unknown" (no adapters, no free memory), like a machine without a GPU.
// Thread-safe.
class FakeGpuFacts final : public GpuFacts {
 public:
  void set_adapters(std::vector<GpuAdapter> adapters);
  // set_free_memory: what free_memory(adapter_index) answers; nullopt makes it unknown again.
  void set_free_memory(std::uint32_t adapter_index, std::optional<std::uint64_t> bytes);

  std::vector<GpuAdapter> adapters() override;
  // free_memory: the value set for that index; nullopt picks the first adapter set. nullopt when nothing
  // was set for it.
  std::optional<std::uint64_t> free_memory(std::optional<std::uint32_t> adapter_index) override;

 private:
  std::mutex mutex_;
  std::vector<GpuAdapter> adapters_;
  std::map<std::uint32_t, std::uint64_t> free_;
};

}  // namespace tavro::platform
