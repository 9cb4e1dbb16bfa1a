#include "core/lifecycle/startup.h"

#include <sys/stat.h>

#include "assets/ui_packs.h"
#include "audio/capture.h"
#include "base/log.h"
#include "core/app.h"
#include "core/commands/phone_model.h"
#include "core/drive.h"
#include "core/ducking/ducking.h"
#include "core/engine_slot/prepare.h"
#include "core/engine_slot/watch_slot.h"
#include "core/health_hooks.h"
#include "core/lifecycle/later_steps.h"
#include "core/lifecycle/preview_mode.h"
#include "core/lifecycle/profile_lock.h"
#include "core/lifecycle/share_folder.h"
#include "core/program_settings/settings_commands.h"
#include "core/program_settings/theme.h"
#include "core/state/process_flags.h"
#include "core/tray/shortcut_keys.h"
#include "core/tray/tray.h"
#include "core/usage/usage_loop.h"
#include "core/usage_hooks.h"
#include "core/warm_event.h"
#include "core/windows/main_window.h"
#include "core/windows/window_open.h"
#include "engine/models/live_warm_share.h"
#include "llama/in_process.h"
#include "settings/file.h"
#include "settings/policy.h"
#include "translate/in_process/in_process.h"

namespace tavro::app::core {
namespace {

constexpr std::string_view kInProcessMarker = "in-app-translation.running";

bool path_exists(const std::filesystem::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// read_settings: step 6. The settings file of the run and the settings to put in force.
std::pair<std::unique_ptr<settings::SettingsFile>, settings::Settings> read_settings(
    App& app, const std::filesystem::path& path) {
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

}  // namespace

std::string first_window(bool setup_done, bool settings_error, bool chosen_from_outside, bool preview,
                         const settings::Settings& settings, bool one_on_one) {
  const bool done = preview || (setup_done && !settings_error);
  if (!done) return "setup";
  if (chosen_from_outside || preview) return main_window(settings, one_on_one);
  return "start";
}

Result<void> app_setup(App& app) {
  const base::UserFolders program = base::program_folders(app.folders());
  data_folder_migrate(app);                                                             // 1
  run_markers_read(app);                                                                // 2
  share_folder_delete(app.folders());                                                   // 3
  webview_profile_reset(app);                                                           // 4
  const std::filesystem::path path = settings::config_path(app.env(), program.config);  // 5
  const bool first_run = !path_exists(path);
  auto [file, in_force] = read_settings(app, path);  // 6

  const bool voice = in_force.mic_processing == "voice";  // 7
  const bool activity = in_force.live_activity;
  app.register_state(std::make_unique<AppState>(std::move(file), std::move(in_force), first_run,
                                                engine::LiveWarmShare::warm_share_new(app.warm_share_options())));
  AppState& state = app.state();
  warm_listener_install(app);  // before anything prepares
  theme_watcher_start(app);
  (void)settings_run_facts(app);
  own_voice_check(app);
  audio::set_voice_capture(voice);
  set_live_activity(activity);
  phone_model_log_state(state.settings_in_force(), /*asked=*/false);

  const settings::Settings now = state.settings_in_force();  // 8
  const bool preview = preview_enabled(app);
  const bool setup_done = app.derived().setup_done(now);
  const bool chosen_from_outside = settings::config_path_override(app.env(), program.config).has_value();
  const std::string first =
      first_window(setup_done, state.settings_error().has_value(), chosen_from_outside, preview, now, one_on_one());
  if (auto opened = open(app, first); !opened) return opened;

  preview_windows_open(app);  // 9
  if (auto tray = tray_create(app); !tray) return tray;
  if (!preview) watch_start(app);  // 10
  shortcut_handler_install(app);   // 11
  ducking_journal_check(app);
  update_check_schedule(app);
  meeting_housekeeping(app);
  if (const auto& load = app.account_hooks().state_load) {
    if (auto account = load(app); !account) return account;
  }
  state.engine.engine_send_glossaries(now.glossary, team_glossary(app));
  if (setup_done) setup_flow_start_checks(app);                                                    // 12
  const bool in_app_marker = translate::in_process_marker_start(program.data / kInProcessMarker);  // 13
  if (in_app_marker) {
    base::log_line("translation", "the last run ended inside llama.cpp; the separate server translates");
  }
  const bool crash_waits = crash_start_check(app, in_app_marker);
  llama::install_in_process_runner();
  usage_records_start(app);
  usage_loop_start(app);
  trusted_renewal_start(app);
  if (crash_waits && setup_done && !preview) earlier_crash_offer(app);                    // 14
  state.engine.warm().warm_request(engine::keep_warm_seconds(now.keep_warm_minutes), 0);  // 15
  if (now.prepare_at_open.value_or(false)) prepare_for_settings(app);
  rehearsal_drive_start(app);  // 16
  return {};
}

}  // namespace tavro::app::core
