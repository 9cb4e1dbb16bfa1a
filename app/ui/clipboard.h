// The clipboard of the program: QtClipboard, the plain copy of the core's Clipboard (the saved meetings' Copy),
// and ProgramClipboard, the private put of speak-to-type.
//
// Private clipboard text: the text speak-to-type pastes into other applications is put on the clipboard
// marked for clipboard managers to keep out of their history ("x-kde-passwordManagerHint" "secret"), and the
// user's own content, every format of it, is saved first so that it can be put back afterwards.
//
// The clipboard belongs to the user interface thread: worker threads reach it through the UiInvoker, and
// each call waits for the user interface thread. X11 has no clipboard lock, so opening it never waits.
//
//   ProgramClipboard clipboard(invoker);
//   auto put = clipboard.clipboard_put_text("Dictated text");      // a worker thread
//   ... paste ...
//   if (clipboard.sequence() == put->sequence) (void)clipboard.clipboard_restore(put->saved);
#pragma once

#include <QObject>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "core/clipboard.h"
#include "ui/ui_thread.h"

namespace tavro::app::ui {

// The format clipboard managers (Klipper, and those that follow it) take as "not for the history".
inline constexpr std::string_view kPrivateHintFormat = "x-kde-passwordManagerHint";
inline constexpr std::string_view kPrivateHintValue = "secret";
// kSavedMostBytes: the most bytes of another program's content saved; above it the text is not put and the
// clipboard is left alone, so that nothing of the user's is lost.
inline constexpr std::size_t kSavedMostBytes = 64u << 20;
// kClipboardUnusable: the failure of both, the core's own words.
inline constexpr std::string_view kClipboardUnusable = core::kNoClipboard;

// SavedClipboard: the clipboard's formats with their bytes, in the order it listed them.
struct SavedClipboard {
  std::vector<std::pair<std::string, std::string>> formats;
  friend bool operator==(const SavedClipboard&, const SavedClipboard&) = default;
};

// PutText: what clipboard_put_text saved, and the clipboard's change count right after the text went on it.
struct PutText {
  SavedClipboard saved;
  std::uint64_t sequence = 0;
};

// QtClipboard: the core's Clipboard over the Qt clipboard: an ordinary text, with no hint, that clipboard
// managers keep. Made on the user interface thread; any thread writes through `invoker`.
class QtClipboard final : public core::Clipboard {
 public:
  explicit QtClipboard(UiInvoker& invoker) : invoker_(invoker) {}
  // clipboard_write_text: fails with Unavailable kNoClipboard when the text did not stay on the clipboard or
  // the program is closing.
  [[nodiscard]] Result<void> clipboard_write_text(std::string_view text) override;

 private:
  UiInvoker& invoker_;
};

class ProgramClipboard final : public QObject {
 public:
  // ProgramClipboard: made on the user interface thread, with the invoker of that thread; `saved_most`
  // bytes of other programs' content are saved at most.
  explicit ProgramClipboard(UiInvoker& invoker, std::size_t saved_most = kSavedMostBytes);

  // clipboard_open: whether the clipboard can be used now (false once the program is closing).
  bool clipboard_open();
  // clipboard_save: every format of the current content with its bytes; Unavailable kClipboardUnusable
  // when it holds more than `saved_most` bytes or the program is closing.
  [[nodiscard]] Result<SavedClipboard> clipboard_save();
  // clipboard_put_text: saves the content, then puts `text` (UTF-8; an empty one is a valid empty text) with
  // the private hint. On failure the saved content is put back; fails with Unavailable kClipboardUnusable.
  [[nodiscard]] Result<PutText> clipboard_put_text(std::string_view text);
  // clipboard_restore: puts `saved` back (an empty one empties the clipboard).
  [[nodiscard]] Result<void> clipboard_restore(const SavedClipboard& saved);
  // sequence: how many times the clipboard's content changed since this object was made.
  std::uint64_t sequence() const { return changes_.load(); }

 private:
  UiInvoker& invoker_;
  const std::size_t saved_most_;
  std::atomic<std::uint64_t> changes_{0};
};

}  // namespace tavro::app::ui
