// The desktop's share sheet: hands a text, with a file beside it, to another application the user chooses.
// One registration at a time: each show replaces the payload the previous one left with the sheet.
// The Linux factory is in "platform/linux/no_share_sheet.h" (this desktop has none), the fake in
// "platform/fake/fake_share_sheet.h".
//
//   SharePayload payload = sheet.share_sheet_prepare("Weekly", markdown, folder / "Weekly.md");   // a worker
//   if (auto shown = sheet.share_sheet_show(window_id, payload); !shown) ...   // user interface thread
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.h"
#include "platform/window_manager.h"

namespace tavro::platform {

// kNoShareSheet: the failure of a show where the desktop has no share sheet.
inline constexpr std::string_view kNoShareSheet = "this desktop has no share sheet";

// SharePayload: what a share hands over.
struct SharePayload {
  std::string title;           // shown by the sheet
  std::string text;            // the plain text offered to the target application
  std::filesystem::path path;  // the file shared beside the text
  bool file = false;           // whether the file could be opened; the text and title go without it

  friend bool operator==(const SharePayload&, const SharePayload&) = default;
};

class ShareSheet {
 public:
  virtual ~ShareSheet() = default;

  // share_sheet_available: whether this desktop has a share sheet at all.
  virtual bool share_sheet_available() = 0;
  // share_sheet_prepare: the payload of a share; never fails (a file that cannot be opened only leaves `file`
  // false). It may wait for the file: run it on a worker, not the user interface thread.
  virtual SharePayload share_sheet_prepare(std::string title, std::string text, std::filesystem::path path) = 0;
  // share_sheet_show: registers `payload` for `window` in place of the last registration and shows the sheet
  // over that window; the system's error text otherwise. User interface thread.
  [[nodiscard]] virtual Result<void> share_sheet_show(WindowId window, const SharePayload& payload) = 0;
};

}  // namespace tavro::platform
