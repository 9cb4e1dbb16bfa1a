/*
 * Logs each question and gives the same scripted answer whatever the port and pid; one mutex
 * guards both the answer and the log.
 */
#include "platform/fake/fake_tcp_listeners.h"

namespace tavro::platform {

void FakeTcpListeners::set_answer(Result<bool> answer) {
  std::lock_guard lock(mutex_);
  answer_ = std::move(answer);
}

std::vector<std::pair<std::uint16_t, std::uint32_t>> FakeTcpListeners::asked() const {
  std::lock_guard lock(mutex_);
  return asked_;
}

Result<bool> FakeTcpListeners::loopback_port_held_by(std::uint16_t port, std::uint32_t pid) {
  std::lock_guard lock(mutex_);
  asked_.emplace_back(port, pid);
  return answer_;
}

}  // namespace tavro::platform
