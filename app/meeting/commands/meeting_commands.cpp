#include "meeting/commands/meeting_commands.h"

#include <string>
#include <system_error>

#include "base/files.h"
#include "base/text.h"
#include "core/app.h"
#include "meeting/commands/notes_share.h"
#include "meeting/commands/saved_list.h"
#include "meeting/commands/saving_switch.h"
#include "meeting/ended/ended_commands.h"
#include "meeting/record/marks.h"
#include "meeting/record/meeting_record.h"
#include "meeting/rehearsal/rehearsal_commands.h"
#include "meeting/saved_notes/notes_file.h"
#include "meeting/saved_notes/notes_folder.h"
#include "meeting/saved_notes/notes_retention.h"

namespace tavro::app::meeting {
namespace {

core::CommandResult null_or_error(Result<void> done) {
  if (!done) return std::unexpected(done.error());
  return nullptr;
}

core::CommandResult get_command(const core::CommandContext& call) {
  return saved_notes_read(saved_notes_dir(call.app), call.args.text("id"));
}

core::CommandResult delete_command(const core::CommandContext& call) {
  return null_or_error(saved_notes_remove(saved_notes_dir(call.app), call.args.text("id")));
}

core::CommandResult open_folder_command(const core::CommandContext& call) {
  const std::filesystem::path folder = saved_notes_dir(call.app);
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  if (made) return fail(ErrorKind::Io, made.message());
  return null_or_error(call.app.opener().open_path(folder));
}

core::CommandResult saving_set_command(const core::CommandContext& call) {
  return notes_saving_set(call.app, {.on = call.args.flag("on"),
                                     .transcript = call.args.flag("transcript"),
                                     .bilingual = call.args.optional_flag("bilingual").value_or(false)});
}

core::CommandResult share_command(const core::CommandContext& call) {
  // The anchor places a sheet that can be placed; this desktop's cannot.
  return null_or_error(saved_notes_share(
      call.app, call.window,
      {.title = call.args.text("title"), .name = call.args.text("name"), .text = call.args.text("text")}));
}

core::CommandResult share_available_command(const core::CommandContext& call) {
  platform::ShareSheet* sheet = call.app.share_sheet();
  return sheet != nullptr && sheet->share_sheet_available();
}

bool markdown_path(const std::filesystem::path& path) { return base::ascii_lower(path.extension().string()) == ".md"; }

Result<void> saved_notes_export(const core::CommandContext& call) {
  const std::filesystem::path path(call.args.text("path"));
  if (!call.app.picked_paths().picked_path(call.window, path))
    return fail(ErrorKind::InvalidInput, std::string(core::kNotPicked));
  if (!markdown_path(path)) return fail(ErrorKind::InvalidInput, std::string(kNotMarkdown));
  return base::write_file_atomic(path, call.args.text("text"));
}

}  // namespace

Result<void> meeting_commands_add(core::CommandHandlers& handlers) {
  const core::HandlerEntry entries[] = {
      {"saved_notes_list",
       [](const core::CommandContext& call) -> core::CommandResult {
         return saved_notes_list_json(call.app, call.args.text("query"));
       }},
      {"saved_notes_get", &get_command},
      {"saved_notes_delete", &delete_command},
      {"saved_notes_export", [](const core::CommandContext& call) { return null_or_error(saved_notes_export(call)); }},
      {"saved_notes_copy",
       [](const core::CommandContext& call) {
         return null_or_error(call.app.clipboard().clipboard_write_text(call.args.text("text")));
       }},
      {"saved_notes_print",
       [](const core::CommandContext& call) { return null_or_error(call.app.windows().print_page(call.window)); }},
      {"saved_notes_open_folder", &open_folder_command},
      {"saved_notes_retention",
       [](const core::CommandContext& call) -> core::CommandResult { return notes_retention_status(call.app); }},
      {"saved_notes_older_than",
       [](const core::CommandContext& call) -> core::CommandResult {
         return notes_older_than_count(call.app, call.args.u32("days"));
       }},
      {"notes_saving_status",
       [](const core::CommandContext& call) -> core::CommandResult { return notes_saving_status_body(call.app); }},
      {"notes_saving_set", &saving_set_command, core::TaskPool::Blocking},
      {"saved_notes_share_available", &share_available_command},
      {"saved_notes_share", &share_command, core::TaskPool::Blocking},
  };
  for (const core::HandlerEntry& entry : entries) TAVRO_TRY(handlers.add(entry));
  TAVRO_TRY(marks_commands_add(handlers));
  TAVRO_TRY(ended_commands_add(handlers));
  return rehearsal_commands_add(handlers);
}

}  // namespace tavro::app::meeting
