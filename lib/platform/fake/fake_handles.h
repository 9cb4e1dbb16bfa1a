// The stream and watch handles the fake audio systems give out. Dropping one marks the fake's record closed
// and lets go of the caller's callbacks under the record's lock, so a drop waits for a callback in progress;
// the callbacks themselves are destroyed after the lock is released.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/audio.h"

namespace tavro::platform::fake {

// StreamHandle: over a record with `mutex`, `open`, `running` and `callbacks`.
template <class State>
class StreamHandle final : public AudioStream {
 public:
  explicit StreamHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}
  ~StreamHandle() override {
    StreamCallbacks released;
    std::lock_guard lock(state_->mutex);
    state_->open = false;
    state_->running = false;
    released = std::move(state_->callbacks);
    state_->callbacks = {};
  }

 private:
  std::shared_ptr<State> state_;
};

// WatchHandle: over a record with `mutex` and an `on_change` callback taking `Change`.
template <class State, class Change>
class WatchHandle final : public AudioWatch {
 public:
  explicit WatchHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}
  ~WatchHandle() override {
    std::function<void(Change)> released;
    std::lock_guard lock(state_->mutex);
    released = std::move(state_->on_change);
    state_->on_change = nullptr;
  }

 private:
  std::shared_ptr<State> state_;
};

}  // namespace tavro::platform::fake
