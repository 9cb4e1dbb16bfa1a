/*
 * Turns an accelerator choice into an adapter index, rules out adapters that are software or have
 * no dedicated memory, and leaves the figure itself to the GPU facts.
 */
#include "runtime/gpu_memory.h"

#include <variant>
#include <vector>

namespace tavro::runtime {

std::optional<std::uint64_t> gpu_free_memory(platform::GpuFacts& facts, const std::optional<Accelerator>& accelerator) {
  std::optional<std::uint32_t> index;
  if (accelerator) {
    const auto* dml = std::get_if<DirectMl>(&*accelerator);
    if (dml == nullptr) return std::nullopt;
    if (dml->device) {
      if (*dml->device < 0) return std::nullopt;
      index = static_cast<std::uint32_t>(*dml->device);
    }
  }

  // The adapter the question is about: by index, or the default one, which the facts list first.
  const std::vector<platform::GpuAdapter> adapters = facts.adapters();
  const platform::GpuAdapter* adapter = nullptr;
  if (index) {
    for (const auto& a : adapters) {
      if (a.index == *index) adapter = &a;
    }
  } else if (!adapters.empty()) {
    adapter = &adapters.front();
  }
  // An index the facts do not list leaves adapter null and passes this test, so free_memory gives
  // the answer for it.
  if (adapter != nullptr && (adapter->software || adapter->dedicated_memory == 0)) return std::nullopt;
  return facts.free_memory(index);
}

}  // namespace tavro::runtime
