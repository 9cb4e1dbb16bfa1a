// GPU facts: which graphics adapters there are and how much memory they have free, for choosing where a
// model runs. "Unknown" is a normal answer (an empty list, nullopt): callers then fall back to the CPU.
// See "platform/processes.h" for how the platform layer is arranged; the Linux factory is in
// "platform/linux/linux_gpu.h", the fake in "platform/fake/fake_gpu.h".
//
//   std::unique_ptr<tavro::platform::GpuFacts> gpu = tavro::platform::linux_gpu_facts();
//   auto free = gpu->free_memory(std::nullopt);
//   bool room = free && *free >= model_bytes;
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavro::platform {

// GpuAdapter: one graphics adapter.
struct GpuAdapter {
  std::uint32_t index = 0;             // the adapter's number, as free_memory takes it
  std::string name;                    // as the driver names it
  std::uint64_t dedicated_memory = 0;  // bytes of the adapter's own memory
  bool software = false;               // a software renderer, not hardware

  friend bool operator==(const GpuAdapter&, const GpuAdapter&) = default;
};

// GpuFacts: what the system tells about its GPUs. Implementations are thread-safe.
class GpuFacts {
 public:
  virtual ~GpuFacts() = default;

  // adapters: the adapters present, default adapter first; empty when there are none or it is unknown.
  virtual std::vector<GpuAdapter> adapters() = 0;

  // free_memory: free dedicated memory in bytes of the adapter with `adapter_index`, or of the default
  // adapter when nullopt; nullopt when unknown or there is no such adapter.
  virtual std::optional<std::uint64_t> free_memory(std::optional<std::uint32_t> adapter_index) = 0;
};

}  // namespace tavro::platform
