#include "meeting/commands/notes_share.h"

#include <optional>
#include <utility>

#include "base/channel.h"
#include "base/unicode.h"
#include "core/app.h"
#include "core/lifecycle/share_folder.h"
#include "core/rules/text_rules.h"
#include "platform/share_sheet.h"

namespace tavro::app::meeting {
namespace {

constexpr std::string_view kMarkdownEnding = ".md";

std::string_view without_full_stops(std::string_view text) {
  while (!text.empty() && text.front() == '.') text.remove_prefix(1);
  while (!text.empty() && text.back() == '.') text.remove_suffix(1);
  return text;
}

}  // namespace

std::string saved_notes_share_name(std::string_view name) {
  std::string_view stem = base::trim_white_space(name);
  while (stem.ends_with(kMarkdownEnding)) stem.remove_suffix(kMarkdownEnding.size());
  const std::string safe = core::file_name_safe(stem);
  std::string chosen(without_full_stops(base::trim_white_space(safe)));
  if (chosen.empty()) chosen = kShareNameless;
  return chosen + std::string(kMarkdownEnding);
}

Result<std::filesystem::path> saved_notes_share_file(const base::UserFolders& folders, std::string_view name,
                                                     std::string_view text) {
  core::share_folder_delete(folders);
  const std::filesystem::path folder = core::share_folder(folders);
  TAVRO_TRY(base::ensure_private_folder(folder));
  const std::filesystem::path file = folder / saved_notes_share_name(name);
  TAVRO_TRY(base::write_file_atomic(file, text));
  return file;
}

Result<void> saved_notes_share(core::App& app, std::string_view window, const ShareRequest& request) {
  platform::ShareSheet* sheet = app.share_sheet();
  if (sheet == nullptr) return fail(ErrorKind::Unsupported, std::string(platform::kNoShareSheet));
  const std::filesystem::path file = TAVRO_TRY(saved_notes_share_file(app.folders(), request.name, request.text));
  platform::SharePayload payload = sheet->share_sheet_prepare(request.title, request.text, file);
  auto [sender, receiver] = base::unbounded_channel<Result<void>>();
  app.post_to_ui(
      [&app, sheet, label = std::string(window), payload = std::move(payload), sender = std::move(sender)]() mutable {
        auto shown = [&]() -> Result<void> {
          const platform::WindowId id = TAVRO_TRY(app.windows().native_id(label));
          return sheet->share_sheet_show(id, payload);
        }();
        (void)sender.send(std::move(shown));
        sender.reset();
      });
  std::optional<Result<void>> outcome = receiver.recv();
  if (!outcome) return fail(ErrorKind::Unavailable, std::string(kShareNotShown));
  return std::move(*outcome);
}

}  // namespace tavro::app::meeting
