#include "core/state/host_gate.h"

namespace tavro::app::core {

void gate_open(Gate& gate) {
  {
    std::lock_guard lock(gate.mutex_);
    gate.open_ = true;
  }
  gate.opened_.notify_all();
}

void gate_wait(Gate& gate) {
  std::unique_lock lock(gate.mutex_);
  gate.opened_.wait(lock, [&gate] { return gate.open_; });
}

}  // namespace tavro::app::core
