#include "os/delete_local_data.h"

#include <string>
#include <vector>

#include "assist/own_voice/my_voice_file.h"
#include "base/text.h"
#include "core/app.h"
#include "core/lifecycle/exit_steps.h"
#include "core/lifecycle/remove_tree.h"
#include "core/lifecycle/uninstall.h"
#include "core/lifecycle/web_profile.h"
#include "core/program_settings/models_folder.h"
#include "core/sharing_hooks.h"
#include "core/sharing_steps.h"
#include "core/state/status_slots.h"
#include "meeting/record/meeting_record.h"
#include "meeting/saved_notes/delete_all.h"
#include "meeting/saved_notes/notes_folder.h"
#include "settings/file.h"
#include "viewing/subtitles/subtitle_keeping.h"
#include "viewing/subtitles/subtitles_remove.h"

namespace tavro::app::os {
namespace {

namespace fs = std::filesystem;

// What a page keeps in its browser storage (the selection window's tone, a sheet's last choice). The profile's
// own folder goes with the data folder; this empties what the open pages hold now.
constexpr std::string_view kStorageClearScript = "try { localStorage.clear(); sessionStorage.clear(); } catch (e) {}";

bool blank(const std::string& text) { return base::trim(text).empty(); }

void browser_storage_clear(core::App& app) {
  for (const std::string& label : app.windows().labels()) (void)app.windows().run_script(label, kStorageClearScript);
  app.browser_data_clear();
}

// program_folders_remove: the configuration, data and cache folders with everything in them, except the
// models folder `keep` when it lies inside one of them (the default one does).
void program_folders_remove(core::App& app, const std::optional<fs::path>& keep) {
  const base::UserFolders program = base::program_folders(app.folders());
  core::UninstallSet set{.folders = {program.config, program.data, program.cache}, .models_folder = std::nullopt};
  if (keep) set.spared.push_back(keep->lexically_normal());
  for (const fs::path& path : core::uninstall_paths(set, core::uninstall_catalogue())) {
    core::remove_path_no_follow(path);
  }
}

}  // namespace

void delete_local_data(core::App& app, bool models) {
  core::AppState& state = app.state();                        // 1
  core::sharing_stop(app);                                    // 2
  core::engine_end_within(app);                               // 3
  const settings::Settings copy = state.settings_in_force();  // 4
  meeting::notes_record_reset(app);                           // 5
  core::ended_card_set(state, std::nullopt);
  viewing::live_subtitles(app).replace({});
  const fs::path notes = meeting::saved_notes_dir(app);  // 6
  viewing::subtitles_files_remove(notes);
  meeting::saved_notes_delete_all(notes, /*remove_folder=*/blank(copy.notes_dir));
  // 7: the folder the models are in, the default one when the setting is blank; blanks around it are no part
  // of the folder's name.
  const std::string_view chosen_models = base::trim(copy.models_dir);
  const fs::path models_folder =
      core::models_dir_resolve(app, copy, chosen_models.empty() ? std::nullopt : std::optional(chosen_models));
  if (models) (void)core::catalogue_files_remove(models_folder);
  browser_storage_clear(app);                            // 8
  const fs::path settings_file = state.settings_path();  // 9
  core::remove_path_no_follow(settings_file);
  core::remove_path_no_follow(settings::backup_path_for(settings_file));
  if (!app.env_value("TAVRO_CONFIG")) {  // 10
    (void)assist::my_voice_delete_in(base::program_folders(app.folders()).data);
    program_folders_remove(app, models ? std::nullopt : std::optional<fs::path>(models_folder));
    core::webview_profile_remove_at_exit(app);
  }
  app.request_exit(0);  // 11
}

core::CommandResult delete_local_data_command(const core::CommandContext& call) {
  delete_local_data(call.app, call.args.flag("models"));
  return nullptr;  // 12
}

Result<void> delete_local_data_commands_add(core::CommandHandlers& handlers) {
  return handlers.add({"delete_local_data", &delete_local_data_command, core::TaskPool::Blocking});
}

}  // namespace tavro::app::os
