/*
 * Stores the adapters and the free memory per adapter index separately, so replacing the adapters
 * leaves the memory values in place.
 */
#include "platform/fake/fake_gpu.h"

#include <utility>

namespace tavro::platform {

void FakeGpuFacts::set_adapters(std::vector<GpuAdapter> adapters) {
  std::lock_guard lock(mutex_);
  adapters_ = std::move(adapters);
}

void FakeGpuFacts::set_free_memory(std::uint32_t adapter_index, std::optional<std::uint64_t> bytes) {
  std::lock_guard lock(mutex_);
  if (bytes) {
    free_[adapter_index] = *bytes;
  } else {
    free_.erase(adapter_index);
  }
}

std::vector<GpuAdapter> FakeGpuFacts::adapters() {
  std::lock_guard lock(mutex_);
  return adapters_;
}

std::optional<std::uint64_t> FakeGpuFacts::free_memory(std::optional<std::uint32_t> adapter_index) {
  std::lock_guard lock(mutex_);
  if (!adapter_index) {
    if (adapters_.empty()) return std::nullopt;
    // Uses the adapter's own `index`, not its position: if the first adapter has index 3, the
    // value set for 3 is the answer, or nullopt if none was set.
    adapter_index = adapters_.front().index;
  }
  auto it = free_.find(*adapter_index);
  if (it == free_.end()) return std::nullopt;
  return it->second;
}

}  // namespace tavro::platform
