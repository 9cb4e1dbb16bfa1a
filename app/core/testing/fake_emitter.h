// FakeEmitter: a recording Emitter for tests. Every event is kept as {target, event, payload}, the target being
// the label or "*" for every window. Any thread.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "core/emitter.h"

namespace tavro::app::testing {

class FakeEmitter final : public Emitter {
 public:
  struct Sent {
    std::string target;  // "*" for every window
    std::string event;
    nlohmann::json payload;

    friend bool operator==(const Sent&, const Sent&) = default;
  };

  [[nodiscard]] Result<void> emit_all(std::string_view event, const nlohmann::json& payload) override {
    std::lock_guard lock(mutex_);
    sent_.push_back({"*", std::string(event), payload});
    return {};
  }
  [[nodiscard]] Result<void> emit_to(std::string_view label, std::string_view event,
                                     const nlohmann::json& payload) override {
    std::lock_guard lock(mutex_);
    sent_.push_back({std::string(label), std::string(event), payload});
    return {};
  }

  std::vector<Sent> sent() const {
    std::lock_guard lock(mutex_);
    return sent_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Sent> sent_;
};

}  // namespace tavro::app::testing
