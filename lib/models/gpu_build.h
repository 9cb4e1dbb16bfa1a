// Running the GPU probe: `nvidia-smi` asked which GPU this computer has ("models/gpu_probe.h" for the answer).
// It never fails: any problem (no tool, no driver, a non-zero exit, output it cannot read, a tool that does
// not end in time) means no NVIDIA GPU to use, and GPUs of other makers are not looked at.
//
//   tavro::models::GpuProbe probe = tavro::models::gpu_build();   // blocks while the tool runs, at most 10 s
//   if (probe.gpu) show(probe.gpu->name);
//   download(server_component(manifest(), probe.build));
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "base/clock.h"
#include "models/gpu_probe.h"

namespace tavro::models {

// kGpuProbeLimit: how long the tool may run. A wedged driver must not hold the first reader, nor everyone
// waiting on the probe cell, for ever.
inline constexpr std::chrono::seconds kGpuProbeLimit{10};

// kGpuProbeOutputLimit: the bytes of each output stream that are kept; the rest is read and dropped.
inline constexpr std::size_t kGpuProbeOutputLimit = 64 * 1024;

struct GpuProbeOptions {
  // The folders the tool is looked for in, as PATH writes them; nullopt: this process's PATH, or
  // "/usr/local/bin:/usr/bin:/bin" when it has none. Empty and relative entries are passed over: the answer
  // must not depend on the working folder.
  std::optional<std::string> search_path;
  base::Duration limit = kGpuProbeLimit;  // then the tool is killed and the answer is "cpu"
  base::Clock* clock = nullptr;           // times the limit; base::system_clock() when null
  std::size_t output_limit = kGpuProbeOutputLimit;
};

// gpu_build: looks `nvidia-smi` up on the search path and runs it by its absolute path (directly, no shell)
// with kNvidiaSmiQuery and kNvidiaSmiFormat, empty input and both outputs captured, waits for it within
// `limit`, and answers gpu_probe_from_output of its standard output when it exited with 0. Standard output
// beyond `output_limit` is dropped together with the line it cuts. A tool that does not end in time is
// killed (with whatever it started) and logged. Blocks the calling thread; never call it on the user
// interface thread.
GpuProbe gpu_build(const GpuProbeOptions& options = {});

}  // namespace tavro::models
