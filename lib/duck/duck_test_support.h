// For the duck tests only: scripted sessions, a sleeper that records its pauses, and a private folder.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "duck/session_volumes.h"

namespace tavro::duck::testing {

// ScriptedVolumes: sessions the test sets; set_volume changes a listed session's volume and is recorded.
class ScriptedVolumes final : public SessionVolumes {
 public:
  struct Call {
    std::string instance;
    float volume;
    friend bool operator==(const Call&, const Call&) = default;
  };

  void set(std::vector<AudioSession> sessions) {
    std::lock_guard lock(mutex_);
    sessions_ = std::move(sessions);
  }
  void set_volume_of(const std::string& instance, float volume) {
    std::lock_guard lock(mutex_);
    for (auto& s : sessions_) {
      if (s.instance == instance) s.volume = volume;
    }
  }
  float volume_of(const std::string& instance) const {
    std::lock_guard lock(mutex_);
    for (const auto& s : sessions_) {
      if (s.instance == instance) return s.volume;
    }
    return -1;
  }
  void fail_listing(bool fail) {
    std::lock_guard lock(mutex_);
    fail_listing_ = fail;
  }
  // fail_sets_of: set_volume of this instance fails (and changes nothing).
  void fail_sets_of(std::optional<std::string> instance) {
    std::lock_guard lock(mutex_);
    failing_ = std::move(instance);
  }
  std::vector<Call> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  void clear_calls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
  }
  int listings() const {
    std::lock_guard lock(mutex_);
    return listings_;
  }

  [[nodiscard]] VolumeResult<std::vector<AudioSession>> sessions() override {
    std::lock_guard lock(mutex_);
    ++listings_;
    if (fail_listing_) return std::unexpected(VolumeError{VolumeError::Kind::Message, "no sessions"});
    return sessions_;
  }
  [[nodiscard]] VolumeResult<void> set_volume(const std::string& instance, float volume) override {
    std::lock_guard lock(mutex_);
    calls_.push_back({instance, volume});
    if (failing_ && *failing_ == instance) return std::unexpected(VolumeError{VolumeError::Kind::Message, "refused"});
    for (auto& s : sessions_) {
      if (s.instance == instance) {
        s.volume = volume;
        return {};
      }
    }
    return std::unexpected(VolumeError{VolumeError::Kind::Unavailable, {}});
  }

 private:
  mutable std::mutex mutex_;
  std::vector<AudioSession> sessions_;
  std::vector<Call> calls_;
  std::optional<std::string> failing_;
  bool fail_listing_ = false;
  int listings_ = 0;
};

// RecordingSleeper: records each pause and returns at once; `on_sleep` runs first when set.
class RecordingSleeper final : public Sleeper {
 public:
  void sleep(base::Duration d) override {
    if (on_sleep) on_sleep();
    std::lock_guard lock(mutex_);
    pauses_.push_back(d);
  }
  std::vector<base::Duration> pauses() const {
    std::lock_guard lock(mutex_);
    return pauses_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    pauses_.clear();
  }
  std::function<void()> on_sleep;

 private:
  mutable std::mutex mutex_;
  std::vector<base::Duration> pauses_;
};

using base::testing::TempFolder;

}  // namespace tavro::duck::testing
