// How much memory a DirectML adapter still has free, for deciding whether a model goes to the GPU. The answer
// comes from the platform's GPU facts ("platform/gpu.h"); on this system they know of no GPU, so the answer is
// "unknown" and models that need an estimate stay on the CPU.
//
//   auto free = tavro::runtime::gpu_free_memory(gpu_facts, tavro::runtime::DirectMl{});
//   bool fits = free && *free >= model_bytes;
#pragma once

#include <cstdint>
#include <optional>

#include "platform/gpu.h"
#include "runtime/accelerator.h"

namespace tavro::runtime {

// gpu_free_memory: free bytes of the adapter `accelerator` names, or nullopt when no estimate is available.
// - Cpu, Cuda: nullopt, without asking the facts.
// - DirectMl with index n: the adapter with index n; a negative n is nullopt.
// - DirectMl without index, or no accelerator: the default (high-performance) adapter.
// An adapter the facts list as a software renderer, or with no dedicated memory, gives nullopt; so does an
// adapter they do not know. Usage above the budget is 0, not nullopt (the facts answer so). Thread-safe when
// the facts are.
std::optional<std::uint64_t> gpu_free_memory(platform::GpuFacts& facts, const std::optional<Accelerator>& accelerator);

}  // namespace tavro::runtime
