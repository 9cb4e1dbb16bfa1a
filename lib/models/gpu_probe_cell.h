// The GPU probe's answer, found once per process and kept: a cell that the application's shared state holds,
// so that the install flows, the set-up page and the settings reply all read the same answer. A GPU or
// driver change while the program runs is seen at the next start.
//
//   tavro::models::GpuProbeCell gpu;                    // a member of AppState
//   // on a worker thread (never the user interface thread: the first call runs nvidia-smi, up to 10 s):
//   std::string_view build = gpu.result().build;
//   // anywhere, without blocking: the answer if it is known already
//   if (const tavro::models::GpuProbe* known = gpu.result_if_known()) show(known->build);
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <utility>

#include "models/gpu_build.h"

namespace tavro::models {

class GpuProbeCell {
 public:
  // How the cell finds its answer: gpu_build() unless a test hands in another.
  using Probe = std::function<GpuProbe()>;

  explicit GpuProbeCell(Probe probe = [] { return gpu_build(); }) : probe_(std::move(probe)) {}
  GpuProbeCell(const GpuProbeCell&) = delete;
  GpuProbeCell& operator=(const GpuProbeCell&) = delete;

  // result: the answer. The first call runs the probe on the calling thread; calls from other threads
  // meanwhile wait for it; every later call answers at once. The reference lives as long as the cell.
  const GpuProbe& result() {
    std::call_once(once_, [this] {
      value_ = probe_();
      known_.store(true, std::memory_order_release);
    });
    return value_;
  }

  // result_if_known: the answer when a call of result() has found it, else nullptr. Never blocks and never
  // starts the probe.
  const GpuProbe* result_if_known() const { return known_.load(std::memory_order_acquire) ? &value_ : nullptr; }

 private:
  Probe probe_;
  std::once_flag once_;
  GpuProbe value_;
  std::atomic<bool> known_{false};
};

}  // namespace tavro::models
