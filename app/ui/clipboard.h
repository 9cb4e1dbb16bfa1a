// The clipboard of the program: ProgramClipboard, the core's Clipboard over the Qt clipboard: the plain copy
// (the saved meetings' Copy), and the private put of the texts pasted into other applications.
//
// Private clipboard text: the text pasted into another application is put on the clipboard marked for
// clipboard managers to keep out of their history ("x-kde-passwordManagerHint" "secret"), and the user's own
// content, every format of it, is saved first so that it can be put back afterwards, as it was (the restore
// adds no mark: a clipboard manager that keeps it again keeps what the user copied).
//
// The clipboard belongs to the user interface thread: worker threads reach it through the UiInvoker, and
// each call waits for the user interface thread. X11 has no clipboard lock, so opening it never waits. Qt
// follows the owner of the X selection through XFixes: the change count moves on every other program's copy
// too.
//
//   ProgramClipboard clipboard(invoker);
//   auto put = clipboard.clipboard_put_text("Dictated text");      // a worker thread
//   ... paste ...
//   if (clipboard.sequence() == put->sequence) (void)clipboard.clipboard_restore(put->saved);
#pragma once

#include <QObject>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"
#include "core/clipboard.h"
#include "ui/ui_thread.h"

class QMimeData;

namespace tavro::app::ui {

// The format clipboard managers (Klipper, and those that follow it) take as "not for the history".
inline constexpr std::string_view kPrivateHintFormat = "x-kde-passwordManagerHint";
inline constexpr std::string_view kPrivateHintValue = "secret";
// kClipboardUnusable: the failure of every operation, the core's own words.
inline constexpr std::string_view kClipboardUnusable = core::kNoClipboard;
// kNeverSavedTargets: the X selection's own targets and the handles of server resources another program may
// list: they are no content, and a handle would name nothing once its owner let go.
inline constexpr std::array<std::string_view, 10> kNeverSavedTargets = {
    "TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS", "DELETE", "PIXMAP", "BITMAP", "DRAWABLE", "WINDOW", "COLORMAP"};
// kSaveTimeLimit: how long a save goes on asking the owner for its formats; an owner that answers slowly or
// never keeps what it gave until then (Qt waits for each answer by itself, a few seconds at most).
inline constexpr std::chrono::seconds kSaveTimeLimit{3};
// kOwnerSilence: an owner that lists no format after this long did not answer (no owner at all, or one that
// answers, lists its formats at once).
inline constexpr std::chrono::seconds kOwnerSilence{1};

// clipboard_exclude_history: marks `data` for clipboard managers to keep out of their history.
void clipboard_exclude_history(QMimeData& data);

class ProgramClipboard final : public QObject, public core::Clipboard {
 public:
  // ProgramClipboard: made on the user interface thread, with the invoker of that thread; `saved_most`
  // bytes of other programs' content are saved at most.
  explicit ProgramClipboard(UiInvoker& invoker, std::size_t saved_most = core::kSavedMostBytes);

  // clipboard_write_text: fails with Unavailable kNoClipboard when the text did not stay on the clipboard or
  // the program is closing.
  [[nodiscard]] Result<void> clipboard_write_text(std::string_view text) override;
  bool clipboard_open() override;
  [[nodiscard]] Result<core::SavedClipboard> clipboard_save() override;
  [[nodiscard]] Result<core::PutText> clipboard_put_text(std::string_view text) override;
  [[nodiscard]] Result<void> clipboard_restore(const core::SavedClipboard& saved) override;
  std::uint64_t sequence() const override { return changes_.load(); }
  bool clipboard_history_clean(std::string_view text, base::WallTime captured) override;

 private:
  UiInvoker& invoker_;
  const std::size_t saved_most_;
  std::atomic<std::uint64_t> changes_{0};
};

}  // namespace tavro::app::ui
