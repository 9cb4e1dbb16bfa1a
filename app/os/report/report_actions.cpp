#include "os/report/report_actions.h"

#include "base/files.h"
#include "core/app.h"
#include "core/window_actions/window_tasks.h"

#ifndef TAVRO_SUPPORT_ADDRESS
#define TAVRO_SUPPORT_ADDRESS ""
#endif

namespace tavro::app::os {
namespace {

bool ascii_lower_equal(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != lower[at]) return false;
  }
  return true;
}

}  // namespace

std::string_view support_address() { return TAVRO_SUPPORT_ADDRESS; }

Result<void> report_copy(core::App& app, std::string_view text) { return app.clipboard().clipboard_write_text(text); }

Result<void> report_save(const std::filesystem::path& path, std::string_view text) {
  const std::string extension = path.extension().string();
  if (extension.size() != 4 || !ascii_lower_equal(std::string_view(extension).substr(1), "txt")) {
    return fail(ErrorKind::InvalidInput, std::string(kNotTextFile));
  }
  return base::write_file_atomic(path, text);
}

ReportWanted& report_wanted(const core::App& app) { return app.state().features.get<ReportWanted>(); }

void show_report(core::App& app) {
  report_wanted(app).wanted.store(true);
  core::report_window_task(app);
}

}  // namespace tavro::app::os
