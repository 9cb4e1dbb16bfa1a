// The stream and watch handles the fake audio systems give out. Dropping one marks the fake's record closed
// and lets go of the caller's callbacks under the record's lock, so a drop waits for a callback in progress;
// the callbacks themselves are destroyed after the lock is released.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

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

// FakeWatchHandle: over a record with `mutex` and an `on_change` callback taking `Change`.
template <class State, class Change>
class FakeWatchHandle final : public AudioWatch {
 public:
  explicit FakeWatchHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}
  ~FakeWatchHandle() override {
    std::function<void(Change)> released;
    std::lock_guard lock(state_->mutex);
    released = std::move(state_->on_change);
    state_->on_change = nullptr;
  }

 private:
  std::shared_ptr<State> state_;
};

// notify_watches: `change` to every watch still alive, each under its own lock; the owner's list is read under
// `owner_mutex`, which is not held while the callbacks run.
template <class State, class Change>
void notify_watches(std::mutex& owner_mutex, const std::vector<std::weak_ptr<State>>& watches, const Change& change) {
  std::vector<std::shared_ptr<State>> alive;
  {
    std::lock_guard lock(owner_mutex);
    for (const auto& weak : watches) {
      if (auto watch = weak.lock()) alive.push_back(std::move(watch));
    }
  }
  for (auto& watch : alive) {
    std::lock_guard lock(watch->mutex);
    if (watch->on_change) watch->on_change(change);
  }
}

}  // namespace tavro::platform::fake
