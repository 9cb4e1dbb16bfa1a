// Where a model runs: the CPU, a CUDA GPU or a DirectML adapter, and the order in which they are tried.
//
//   tavro::runtime::Accelerator wanted = tavro::runtime::DirectMl{.device = 1};
//   for (const auto& accelerator : tavro::runtime::accelerator_fallbacks(wanted)) {
//     auto builder = tavro::runtime::session_builder(accelerator);   // "runtime/session_builder.h"
//     if (builder) ...;                                              // else log and try the next one
//   }
//   log_line("asr", "running on " + tavro::runtime::accelerator_fmt(wanted));   // "DirectML (GPU 1)"
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tavro::runtime {

// Cpu: ONNX Runtime's own CPU provider.
struct Cpu {
  friend bool operator==(const Cpu&, const Cpu&) = default;
};

// Cuda: an NVIDIA GPU by index. This build has no CUDA support: builders refuse it.
struct Cuda {
  std::uint32_t device = 0;
  friend bool operator==(const Cuda&, const Cuda&) = default;
};

// DirectMl: a DirectML adapter by index; without one DirectML picks the high-performance GPU.
struct DirectMl {
  std::optional<std::int32_t> device;
  friend bool operator==(const DirectMl&, const DirectMl&) = default;
};

// Accelerator: a small value, copied freely. Operations that take an absent std::optional<Accelerator> treat it
// as DirectMl without an index.
using Accelerator = std::variant<Cpu, Cuda, DirectMl>;

// accelerator_fmt: the display text: "CPU", "CUDA (GPU 0)", "DirectML (GPU 1)", or "DirectML" without an index.
std::string accelerator_fmt(const Accelerator& accelerator);

// is_gpu: true for every accelerator except Cpu.
bool is_gpu(const Accelerator& accelerator);

// accelerator_fallbacks: the accelerators to try, in order: Cpu → [Cpu]; Cuda n → [Cuda n, DirectMl without
// index, Cpu]; a DirectMl → [that DirectMl, Cpu].
std::vector<Accelerator> accelerator_fallbacks(const Accelerator& accelerator);

}  // namespace tavro::runtime
