// What the user does with a problem report: copies it, saves it to a text file, or has the settings page open
// it (the tray's "report" entry). Nothing here sends it anywhere.
//
//   if (auto copied = report_copy(app, text); !copied) answer(copied.error().message);
//   if (auto saved = report_save(picked, text); !saved) answer(saved.error().message);   // "not a text file"
//   show_report(app);   // the settings page asks report_wanted and opens its report sheet
#pragma once

#include <atomic>
#include <filesystem>
#include <string_view>

#include "base/error.h"

namespace tavro::app::core {
class App;
}

namespace tavro::app::os {

inline constexpr std::string_view kNotTextFile = "not a text file";

// ReportWanted: `wanted` is set when the problem report was asked for from outside the settings page (the tray,
// a page command); the page takes it once (one exchange) and opens its report sheet.
struct ReportWanted {
  std::atomic<bool> wanted{false};
};

// report_wanted: this App's flag (one of AppState::features).
ReportWanted& report_wanted(const core::App& app);

// support_address: the maker's support address the mail link goes to (a build setting; empty in this build).
std::string_view support_address();

// report_copy: `text` on the clipboard as the user's own plain copy (kept by clipboard managers: the report is
// the user's to keep). Fails with the clipboard's error.
[[nodiscard]] Result<void> report_copy(core::App& app, std::string_view text);

// report_save: `text` written to `path` through base::write_file_atomic (a failed write leaves the old file).
// The extension must be exactly "txt" in any ASCII case, else InvalidInput kNotTextFile without touching the
// disk. The caller passes only a path the window's save dialog gave.
[[nodiscard]] Result<void> report_save(const std::filesystem::path& path, std::string_view text);

// show_report: sets the report-wanted flag, then brings the settings window up with "open-report".
void show_report(core::App& app);

}  // namespace tavro::app::os
