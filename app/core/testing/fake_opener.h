// FakeOpener: a recording Opener for tests: keeps every address and path it was given, in order, and fails
// them all while refuse(true). Any thread.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "core/opener.h"

namespace tavro::app::core::testing {

class FakeOpener final : public Opener {
 public:
  [[nodiscard]] Result<void> open_url(std::string_view url) override { return take(std::string(url)); }
  [[nodiscard]] Result<void> open_path(const std::filesystem::path& path) override { return take(path.string()); }

  void refuse(bool on) {
    std::lock_guard lock(mutex_);
    refuse_ = on;
  }
  std::vector<std::string> opened() const {
    std::lock_guard lock(mutex_);
    return opened_;
  }

 private:
  [[nodiscard]] Result<void> take(std::string what) {
    std::lock_guard lock(mutex_);
    opened_.push_back(std::move(what));
    if (refuse_) return fail(ErrorKind::Unavailable, "the desktop could not open it");
    return {};
  }

  mutable std::mutex mutex_;
  std::vector<std::string> opened_;
  bool refuse_ = false;
};

}  // namespace tavro::app::core::testing
