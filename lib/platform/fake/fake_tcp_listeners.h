// A listening-socket table for tests: it answers what the test set. See "platform/tcp_listeners.h".
//
//   tavro::platform::FakeTcpListeners listeners;
//   listeners.set_answer(false);   // some other process holds every port
//   code_under_test(listeners);
//   EXPECT_FALSE(listeners.asked().empty());
#pragma once

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/tcp_listeners.h"

namespace tavro::platform {

// FakeTcpListeners: thread-safe. Answers true until set_answer says otherwise.
class FakeTcpListeners final : public TcpListeners {
 public:
  // set_answer: what every later question gets (a value, or an error).
  void set_answer(Result<bool> answer);
  // asked: the (port, pid) pairs asked so far, in order.
  std::vector<std::pair<std::uint16_t, std::uint32_t>> asked() const;

  [[nodiscard]] Result<bool> loopback_port_held_by(std::uint16_t port, std::uint32_t pid) override;

 private:
  mutable std::mutex mutex_;
  Result<bool> answer_ = true;
  std::vector<std::pair<std::uint16_t, std::uint32_t>> asked_;
};

}  // namespace tavro::platform
