// FakeClipboard: a recording Clipboard for tests: keeps every text written, in order, and fails them all
// (keeping nothing) while refuse() holds a text. Any thread.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/clipboard.h"

namespace tavro::app::core::testing {

class FakeClipboard final : public Clipboard {
 public:
  [[nodiscard]] Result<void> clipboard_write_text(std::string_view text) override {
    std::lock_guard lock(mutex_);
    if (refuse_) return fail(ErrorKind::Unavailable, *refuse_);
    written_.emplace_back(text);
    return {};
  }

  void refuse(std::optional<std::string> error) {
    std::lock_guard lock(mutex_);
    refuse_ = std::move(error);
  }
  std::vector<std::string> written() const {
    std::lock_guard lock(mutex_);
    return written_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> written_;
  std::optional<std::string> refuse_;
};

}  // namespace tavro::app::core::testing
