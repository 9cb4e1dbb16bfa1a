// FakeEmitter: a recording Emitter for tests. Every event is kept as {target, event, payload}, the target being
// the label or "*" for every window. Any thread; a test waits for another thread's events with await_sent.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "core/emitter.h"

namespace tavro::app::core::testing {

class FakeEmitter final : public Emitter {
 public:
  struct Sent {
    std::string target;  // "*" for every window
    std::string event;
    nlohmann::json payload;

    friend bool operator==(const Sent&, const Sent&) = default;
  };

  [[nodiscard]] Result<void> emit_all(std::string_view event, const nlohmann::json& payload) override {
    record({"*", std::string(event), payload});
    return {};
  }
  [[nodiscard]] Result<void> emit_to(std::string_view label, std::string_view event,
                                     const nlohmann::json& payload) override {
    record({std::string(label), std::string(event), payload});
    return {};
  }

  std::vector<Sent> sent() const {
    std::lock_guard lock(mutex_);
    return sent_;
  }

  // await_sent: returns once at least `count` events have been sent, true; false when `patience` passes
  // first (a fault of the code under test, reported instead of hanging).
  bool await_sent(std::size_t count, std::chrono::seconds patience = std::chrono::seconds(30)) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, patience, [&] { return sent_.size() >= count; });
  }

 private:
  // Notified under the lock: a waiter that saw the event may end the test and destroy this emitter at once, which
  // must come after the sender is done with the condition variable.
  void record(Sent sent) {
    std::lock_guard lock(mutex_);
    sent_.push_back(std::move(sent));
    changed_.notify_all();
  }

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<Sent> sent_;
};

}  // namespace tavro::app::core::testing
