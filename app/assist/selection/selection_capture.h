// Capturing the text selected in the application in front: Ctrl+C sent into it while the user's clipboard is
// saved first and put back afterwards, the text and the window it came from stored in the Selection record,
// and the selection window opened beside the pointer and told to fetch it.
//
//   selection_trigger(app, selection_capture);   // the shortcut: one capture at a time, on its own thread
//
// The capture blocks for up to about 1.3 s on the App's clock (the key wait, the copy wait): never call it on
// the user interface thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "assist/insert_text.h"
#include "base/clock.h"

namespace tavro::app::core {
class App;
struct Selection;
}  // namespace tavro::app::core

namespace tavro::app::assist::selection {

// How long the capture waits for the shortcut's keys to be let go, and for the other application to copy.
inline constexpr std::chrono::milliseconds kCaptureKeysWait{600};
inline constexpr std::chrono::milliseconds kCaptureCopyWait{600};
inline constexpr std::chrono::milliseconds kCapturePoll{20};
// kCaptureSettle: between seeing the clipboard change and reading it, for owners that announce before they
// can answer.
inline constexpr std::chrono::milliseconds kCaptureSettle{40};
// kUndoWindow: a replace stays undoable from a new, empty capture in its window while less than this passed.
inline constexpr std::chrono::seconds kUndoWindow{120};
// kPreviewSample: the text preview mode captures (nothing is read from other applications).
inline constexpr std::string_view kPreviewSample = "can we move call to friday";

// CapturedText: what a copy brought back: the text as read (not prepared yet), the window to paste into, and
// the wall time Ctrl+C went out when a text came back (for the clipboard history's clean-up).
struct CapturedText {
  std::string text;
  std::optional<platform::WindowId> target;
  std::optional<base::WallTime> copied_at;
  friend bool operator==(const CapturedText&, const CapturedText&) = default;
};

// selection_insert_parts: the App's keyboard, window manager, clipboard and clock; none without a keyboard
// into other applications.
std::optional<InsertParts> selection_insert_parts(core::App& app);

// capture_copy_wait: whether the clipboard's change count moved off `before` within kCaptureCopyWait, looking
// every kCapturePoll and once more at the end.
bool capture_copy_wait(const InsertParts& parts, std::uint64_t before);

// selection_copy_out: the copy out of the window in front. A terminal (is_terminal_window) gets no key and
// gives an empty text and no target. Otherwise the keys are waited for, the user's clipboard saved, Ctrl+C
// sent and the change waited for; a change is read after kCaptureSettle and the saved content put back. When
// the clipboard cannot be saved (an owner that does not answer, a content above the save's budget), no key is
// sent and the text is empty: a copy then would replace the user's content with no way to put it back. The
// target is the window in front, when there is one (also for an empty text).
CapturedText selection_copy_out(const InsertParts& parts);

// selection_record: stores a capture in `record` at `now`: the last replace stays, and Undo is offered, only
// for a blank text from the window of the last replace less than kUndoWindow after it; the text is prepared
// (selection_text_prepare) and the id counts up. Takes the last replace's lock, then the capture's.
void selection_record(core::Selection& record, const CapturedText& captured, base::SteadyTime now);

// selection_capture: the body of the shortcut's capture thread: preview mode's sample (no other application
// touched), else selection_copy_out; then the record, the busy flag cleared, the window shown beside the
// pointer and sent "selection".
void selection_capture(core::App& app);

}  // namespace tavro::app::assist::selection
