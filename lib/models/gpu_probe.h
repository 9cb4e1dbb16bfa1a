// The GPU probe's answer: which NVIDIA GPU this computer has, as the driver's tool `nvidia-smi` lists it, and
// the llama.cpp server build to download for it: "cpu", "cuda12" or "cuda13". gpu_build ("models/gpu_build.h")
// runs the tool; the program probes once per process through GpuProbeCell ("models/gpu_probe_cell.h").
//
//   tavro::models::GpuProbe probe = tavro::models::gpu_probe_from_output("Tesla T4, 7.5, 15360\n");
//   // probe.gpu->name == "Tesla T4", probe.build == "cuda13"
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavro::models {

// ProbedGpu: the first GPU the tool listed.
struct ProbedGpu {
  std::string name;                         // as the tool prints it, trimmed
  float compute_capability = 0;             // the CUDA compute capability, such as 7.5 or 8.6
  std::optional<std::uint64_t> memory_mib;  // total memory in MiB; nullopt when empty or not a number

  friend bool operator==(const ProbedGpu&, const ProbedGpu&) = default;
};

// GpuProbe: the probe's answer.
struct GpuProbe {
  std::optional<ProbedGpu> gpu;  // nullopt: no NVIDIA GPU, or an answer that could not be read
  std::string build = "cpu";     // "cpu", "cuda12" or "cuda13"

  friend bool operator==(const GpuProbe&, const GpuProbe&) = default;
};

// The tool and its two arguments, in this order.
inline constexpr std::string_view kNvidiaSmi = "nvidia-smi";
inline constexpr std::string_view kNvidiaSmiQuery = "--query-gpu=name,compute_cap,memory.total";
inline constexpr std::string_view kNvidiaSmiFormat = "--format=csv,noheader,nounits";

// gpu_build_for: "cpu" without a GPU; "cuda13" for a compute capability of 7.5 or more; otherwise "cuda12"
// (below 7.5, or not a number).
std::string_view gpu_build_for(const std::optional<ProbedGpu>& gpu);

// gpu_probe_from_output: the answer for what a tool that exited with 0 printed on standard output. Invalid
// UTF-8 is replaced; lines end at line feeds, one carriage return before one is dropped; only the first line
// that is not blank counts (on a computer with several GPUs the first decides). On it the memory is the text
// after the last ",", the compute capability the text after the "," before that, the name everything before
// (so a name with commas stays whole); each is trimmed. No GPU when there is no such line, it has fewer than
// two commas, or the capability is not a decimal floating-point number ("[N/A]"); a memory that is not an
// unsigned decimal number (one leading "+" allowed) only leaves memory_mib empty.
GpuProbe gpu_probe_from_output(std::string_view output);

}  // namespace tavro::models
