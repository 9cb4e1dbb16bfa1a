// FakeClipboard: a recording Clipboard for tests. It keeps every plain text written, in order, and holds a
// content of its own that the private put, the restore and copy() (another program copying) replace, each
// change counted in sequence(). Every call is recorded in order ("write", "open", "save", "put <text>",
// "restore", "history-clean <text>"). refuse() fails the writes, saves and puts (keeping nothing) while it
// holds a text; close() makes clipboard_open answer false. Any thread.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/clipboard.h"

namespace tavro::app::core::testing {

class FakeClipboard final : public Clipboard {
 public:
  // The format the fake puts a private text in.
  static constexpr std::string_view kTextFormat = "text/plain";

  [[nodiscard]] Result<void> clipboard_write_text(std::string_view text) override {
    std::lock_guard lock(mutex_);
    calls_.emplace_back("write");
    if (refuse_) return fail(ErrorKind::Unavailable, *refuse_);
    written_.emplace_back(text);
    content_ = {{{std::string(kTextFormat), std::string(text)}}};
    ++sequence_;
    return {};
  }
  bool clipboard_open() override {
    std::lock_guard lock(mutex_);
    calls_.emplace_back("open");
    return open_;
  }
  [[nodiscard]] Result<SavedClipboard> clipboard_save() override {
    std::lock_guard lock(mutex_);
    calls_.emplace_back("save");
    if (refuse_) return fail(ErrorKind::Unavailable, *refuse_);
    return content_;
  }
  [[nodiscard]] Result<PutText> clipboard_put_text(std::string_view text) override {
    std::lock_guard lock(mutex_);
    calls_.push_back("put " + std::string(text));
    if (refuse_ || !open_) return fail(ErrorKind::Unavailable, refuse_.value_or(std::string(kNoClipboard)));
    PutText put{.saved = content_};
    content_ = {{{std::string(kTextFormat), std::string(text)}}};
    put.sequence = ++sequence_;
    return put;
  }
  [[nodiscard]] Result<void> clipboard_restore(const SavedClipboard& saved) override {
    std::lock_guard lock(mutex_);
    calls_.emplace_back("restore");
    content_ = saved;
    ++sequence_;
    return {};
  }
  std::uint64_t sequence() const override {
    std::lock_guard lock(mutex_);
    return sequence_;
  }
  bool clipboard_history_clean(std::string_view text, base::WallTime) override {
    std::lock_guard lock(mutex_);
    calls_.push_back("history-clean " + std::string(text));
    return false;
  }

  void refuse(std::optional<std::string> error) {
    std::lock_guard lock(mutex_);
    refuse_ = std::move(error);
  }
  void close(bool closed) {
    std::lock_guard lock(mutex_);
    open_ = !closed;
  }
  // copy: another program puts `content` on the clipboard.
  void copy(SavedClipboard content) {
    std::lock_guard lock(mutex_);
    content_ = std::move(content);
    ++sequence_;
  }

  std::vector<std::string> written() const {
    std::lock_guard lock(mutex_);
    return written_;
  }
  SavedClipboard content() const {
    std::lock_guard lock(mutex_);
    return content_;
  }
  std::vector<std::string> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> written_;
  std::optional<std::string> refuse_;
  bool open_ = true;
  SavedClipboard content_;
  std::uint64_t sequence_ = 0;
  std::vector<std::string> calls_;
};

}  // namespace tavro::app::core::testing
