#include "core/lifecycle/startup.h"

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "assets/ui_packs.h"
#include "audio/capture.h"
#include "base/log.h"
#include "base/text.h"
#include "core/account_steps.h"
#include "core/app.h"
#include "core/assist_steps.h"
#include "core/commands/phone_model.h"
#include "core/drive/drive.h"
#include "core/ducking/ducking.h"
#include "core/engine_slot/prepare.h"
#include "core/engine_slot/watch_slot.h"
#include "core/health_hooks.h"
#include "core/health_steps.h"
#include "core/lifecycle/config_migrate.h"
#include "core/lifecycle/folder_of.h"
#include "core/lifecycle/share_folder.h"
#include "core/lifecycle/web_profile.h"
#include "core/main_window.h"
#include "core/meeting_steps.h"
#include "core/preview_mode.h"
#include "core/program_settings/settings_commands.h"
#include "core/program_settings/theme.h"
#include "core/records/process_flags.h"
#include "core/rules/list_rules.h"
#include "core/sharing_steps.h"
#include "core/tray/shortcut_keys.h"
#include "core/tray/tray.h"
#include "core/tray_actions/shortcut_press.h"
#include "core/tray_actions/tray_menu.h"
#include "core/update_steps.h"
#include "core/usage/usage_loop.h"
#include "core/usage_hooks.h"
#include "core/warm_event.h"
#include "core/window_actions/window_open.h"
#include "engine/models/live_warm_share.h"
#include "llama/in_process.h"
#include "settings/file.h"
#include "settings/policy.h"
#include "translate/in_process/in_process.h"

namespace tavro::app::core {

std::vector<std::string> preview_windows(const App& app) {
  std::optional<std::string> value = app.env_value("TAVRO_PREVIEW_WINDOWS");
  if (value && !base::is_valid_utf8(*value)) value.reset();
  return preview_window_list(preview_enabled(app), value);
}

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kInProcessMarker = "in-app-translation.running";

// file_exists: whether a file is at `path` (links followed); any failure counts as no file.
bool file_exists(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// StartFacts: what the steps learn and later steps act on.
struct StartFacts {
  bool preview = false;
  bool chosen_from_outside = false;  // TAVRO_CONFIG names the settings file
  fs::path settings_path;
  bool file_existed = false;
  bool setup_complete = false;
  bool in_app_marker = false;
};

// settings_read: steps 7 to 9. The settings file of the run and the settings to put in force: the file's (the
// defaults when it cannot be read), the machine policy applied, an unset prepare_at_open decided by the memory.
std::pair<std::unique_ptr<settings::SettingsFile>, settings::Settings> settings_read(App& app, const fs::path& path) {
  auto file = std::make_unique<settings::SettingsFile>(path);
  const auto languages = assets::system_ui_languages(app.env());
  std::optional<std::string_view> display_language;
  if (!languages.empty()) display_language = languages.front();
  settings::Settings in_force = file->load(display_language);
  settings::policy_apply(settings::load_policy(settings::policy_path(), app.env()), in_force);
  if (!in_force.prepare_at_open) {
    const auto meminfo = app.system_file("/proc/meminfo");
    in_force.prepare_at_open = prepare_at_open_default(meminfo ? total_memory_bytes(*meminfo) : std::nullopt);
  }
  return {std::move(file), std::move(in_force)};
}

// state_register: steps 10 and 11. The one-shot flags from what the read gave, and AppState registered over
// the settings.
void state_register(App& app, StartFacts& facts, std::unique_ptr<settings::SettingsFile> file,
                    settings::Settings in_force) {
  const bool read = !file->load_failure().has_value();
  facts.setup_complete = facts.preview || (read && app.derived().setup_done(in_force));
  const bool listen_at_start =
      facts.chosen_from_outside && !facts.preview && read && in_force.auto_listen && app.derived().setup_done(in_force);
  const bool first_start = !facts.file_existed && read;
  app.register_state(std::make_unique<AppState>(std::move(file), std::move(in_force), first_start,
                                                engine::LiveWarmShare::warm_share_new(app.warm_share_options())));
  app.feature_states_make();
  app.state().speech_wait.store(listen_at_start);
  warm_listener_install(app);  // before anything prepares: every warm-up state reaches the pages
  (void)settings_run_facts(app);
}

// switches_set: step 14, from a copy of the settings in force.
void switches_set(const settings::Settings& now) {
  audio::set_voice_capture(now.mic_processing == "voice");
  set_live_activity(now.live_activity);
}

// preview_windows_open: step 16. The windows preview mode asks for, in order; the end card's sample is filled
// before its window opens. The first that cannot open ends the start.
Result<void> preview_windows_open(App& app) {
  for (const std::string& label : preview_windows(app)) {
    if (label == "ended") ended_sample_prepare(app);
    if (auto opened = open(app, label); !opened) return opened;
  }
  return {};
}

// account_state_install: step 23, with the glossaries that depend on the account sent to the engine's host.
Result<void> account_state_install(App& app, const settings::Settings& now) {
  if (const auto& load = app.account_hooks().state_load) {
    if (auto account = load(app); !account) return account;
  }
  app.state().engine.engine_send_glossaries(now.glossary, team_glossary(app));
  return {};
}

// model_marker_take: step 26. A marker left in the state folder means the previous run ended inside the
// in-process model: this run translates through the separate server, and the marker's place is kept for it.
bool model_marker_take(App& app) {
  const fs::path folder = state_folder(app.env(), app.folders());
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  const bool found = translate::in_process_marker_start(folder / kInProcessMarker);
  if (found) base::log_line("translation", "the last run ended inside llama.cpp; the separate server translates");
  return found;
}

// usage_start: step 27.
void usage_start(App& app) {
  usage_records_start(app);
  usage_loop_start(app);
}

}  // namespace

std::string first_window(bool setup_done, bool settings_error, bool chosen_from_outside, bool preview,
                         const settings::Settings& settings, bool one_on_one) {
  const bool done = preview || (setup_done && !settings_error);
  if (!done) return "setup";
  if (chosen_from_outside || preview) return main_window(settings, one_on_one);
  return "start";
}

Result<void> app_setup(App& app) {
  StartFacts facts;
  const base::UserFolders program = base::program_folders(app.folders());
  data_folder_migrate(app);            // 1; 2, the state folder, is asked where it is used: 3, 26, 27
  run_markers_read(app);               // 3: the running marker (not in preview mode) and the crash records
  share_folder_delete(app.folders());  // 4
  webview_profile_reset(app);          // 5
  facts.preview = preview_enabled(app);
  facts.chosen_from_outside = settings::config_path_override(app.env(), program.config).has_value();
  facts.settings_path = settings::config_path(app.env(), program.config);  // 6
  facts.file_existed = file_exists(facts.settings_path);                   // 7
  auto [file, in_force] = settings_read(app, facts.settings_path);         // 7, 8, 9
  state_register(app, facts, std::move(file), std::move(in_force));        // 10, 11
  theme_watcher_start(app);                                                // 12
  own_voice_check(app);                                                    // 13
  const settings::Settings now = app.state().settings_in_force();
  switches_set(now);  // 14
  const std::string first =
      first_window(facts.setup_complete, false, facts.chosen_from_outside, facts.preview, now, one_on_one());
  if (auto opened = open(app, first); !opened) return opened;                    // 15
  if (auto previewed = preview_windows_open(app); !previewed) return previewed;  // 16
  if (auto tray = tray_create(app); !tray) return tray;                          // 17
  if (!facts.preview) watch_start(app);                                          // 18
  shortcut_handler_install(app);                                                 // 19
  ducking_journal_check(app);                                                    // 20
  update_check_schedule(app);                                                    // 21
  meeting_housekeeping(app);                                                     // 22
  if (auto account = account_state_install(app, now); !account) return account;  // 23
  if (facts.setup_complete) phone_model_log_state(now, /*asked=*/false);         // 24
  // 26 before 25: the translation library takes the marker's place before its runner may open the model.
  facts.in_app_marker = model_marker_take(app);  // 26
  llama::install_in_process_runner();            // 25
  usage_start(app);                              // 27
  trusted_renewal_start(app);                    // the trusted name's hourly renewal, while the program runs
  const bool crash_waits = crash_start_check(app, facts.in_app_marker);  // 28
  if (crash_waits && facts.setup_complete && !facts.preview) earlier_crash_offer(app);
  app.state().engine.warm().warm_request(engine::keep_warm_seconds(now.keep_warm_minutes), 0);  // 29
  if (now.prepare_at_open.value_or(false)) prepare_for_settings(app);                           // 30
  rehearsal_drive_start(app);                                                                   // 31
  return {};                                                                                    // 32
}

}  // namespace tavro::app::core
