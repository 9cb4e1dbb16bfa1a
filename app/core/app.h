// App: the application handle that every command, hook and worker of the program is given.
//
// It holds what the shell provides (windows, events to pages, the opener, the tray, the task runtime and the
// way out), what the application context declares (the window table, the embedded assets), the user's
// folders and environment, the clock, the managed records and, once set-up has read the settings, AppState.
// The shell (app/ui) makes one App for the whole run; tests make one over the recording fakes of
// "core/testing/" (see "core/testing/test_app.h").
//
//   void on_tray_settings(App& app) {
//     app.tasks().spawn([&app] { (void)open(app, "settings"); });
//   }
//   settings::Settings now = app.state().settings_in_force();
//
// The App outlives every task and thread that holds it: the shell stops them before it goes.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "assets/asset_lookup.h"
#include "assets/window_decl.h"
#include "base/clock.h"
#include "base/files.h"
#include "core/account_hooks.h"
#include "core/app_context.h"
#include "core/assist_hooks.h"
#include "core/clipboard.h"
#include "core/context_hooks.h"
#include "core/emitter.h"
#include "core/health_hooks.h"
#include "core/meeting_hooks.h"
#include "core/opener.h"
#include "core/records/ducking_cell.h"
#include "core/records/event_followers.h"
#include "core/records/managed_records.h"
#include "core/records/meeting_followers.h"
#include "core/records/picked_paths.h"
#include "core/records/profile_lock.h"
#include "core/records/settings_derived.h"
#include "core/sharing_hooks.h"
#include "core/state/app_state.h"
#include "core/tasks.h"
#include "core/theme_source.h"
#include "core/tray_icon.h"
#include "core/update_hooks.h"
#include "core/usage_hooks.h"
#include "core/viewing_hooks.h"
#include "core/windows/boot_watchdog.h"
#include "core/windows/window_events.h"
#include "core/windows/windows.h"
#include "engine/models/live_warm_share.h"
#include "engine/watch/watch.h"
#include "platform/global_keys.h"
#include "platform/gpu.h"
#include "platform/share_sheet.h"
#include "platform/text_input.h"
#include "platform/window_manager.h"
#include "runtime/accelerator.h"
#include "settings/followers.h"

namespace tavro::audio {
class AppSound;
}
namespace tavro::platform {
class AppCatalog;
}

namespace tavro::app::core {

class MeetingPreview;  // "core/engine_slot/meeting_preview.h"

// SettingsFollowersMake: the followers of the settings changes the App saves ("settings/followers.h").
using SettingsFollowersMake = std::function<settings::SettingsFollowers(App& app)>;

// AppParts: what an App is made of. The pointers are not owned and must outlive the App.
struct AppParts {
  Windows* windows = nullptr;
  Emitter* emitter = nullptr;
  Opener* opener = nullptr;
  TrayIcons* trays = nullptr;
  Tasks* tasks = nullptr;
  // exit: ends the event loop with the exit code; the clean-up at exit then runs (user interface thread).
  std::function<void(int code)> exit;
  std::span<const assets::WindowDecl> window_table;  // the application context's table
  assets::AssetLookup assets;                        // the embedded page assets
  base::EnvLookup env;                               // the process environment
  base::UserFolders folders;                         // the user's XDG folders (base::user_folders)
  base::Clock* clock = &base::system_clock();
  SettingsDerived derived;
  // warm_share: what the application's warm-up share prepares with (none: nothing is prepared).
  engine::WarmShareOptions warm_share;
  // picked_paths: the paths the page host's dialogs returned, per window; none: the App keeps its own.
  PickedPaths* picked_paths = nullptr;
  // read_system_file: reads a system file such as /proc/meminfo (for tests); none: the real file.
  std::function<std::optional<std::string>(const std::filesystem::path&)> read_system_file;
  // gpu: what the system tells about its graphics memory; none: nothing is known (no profile change is then
  // refused for want of room on the GPU).
  platform::GpuFacts* gpu = nullptr;
  // accelerator_of_build: the accelerator a session names in place of the one wanted; none: one this build's
  // runtime can load on (runtime::accelerator_of_build). Tests that give GPU facts give the GPU path too.
  std::function<runtime::Accelerator(const runtime::Accelerator&)> accelerator_of_build;
  // post_to_ui: hands `work` to the user interface thread, which runs it soon; it never waits for it. The
  // page bridge's replies to task commands travel through it. None: the work runs on the calling thread
  // (tests, and a shell without pages).
  std::function<void(std::function<void()> work)> post_to_ui;
  // start_listening: the start of listening, the body of the page command start (start_session); none:
  // nothing starts.
  std::function<void(App&)> start_listening;
  // stop_listening / pause_listening: ending listening and pausing or resuming it, for the tray, the
  // shortcuts and the auto-listen watcher; none: nothing happens.
  std::function<void(App&)> stop_listening;
  std::function<void(App&, bool on)> pause_listening;
  // meeting: the meetings feature's bodies of the core's steps ("core/meeting_hooks.h"); empty
  // hooks do nothing.
  MeetingHooks meeting;
  // restart_engine: replaces the running session with one for the settings, in the background; none:
  // nothing restarts.
  std::function<void(App&, const settings::Settings&)> restart_engine;
  // watch_spawn: starts the auto-listen watcher over a session's input with the timing record and the start
  // state (engine::spawn_watch_thread over the program's capture); none: no watcher starts.
  std::function<Result<engine::Watch>(App&, engine::AudioSource, vad::SegmenterConfig, std::uint8_t mode)> watch_spawn;
  // theme_source: the desktop's light or dark preference; none: always light, never changing.
  ThemeSource* theme_source = nullptr;
  // global_keys: makes the desktop's global-key facility over a press handler; none: no global shortcuts.
  std::function<Result<std::unique_ptr<platform::GlobalKeys>>(platform::KeyPressHandler)> global_keys;
  // duck_volumes: starts the ducking service's volume worker over the sound server's sessions; none: the
  // program has no ducking service.
  DuckVolumesStart duck_volumes;
  // window_manager: the desktop's window manager (stacking, keep-on-top, reserved edges); none: the program
  // does without (no z-order changes, no reserved edge).
  platform::WindowManager* window_manager = nullptr;
  // make_window: makes the window `label` of the window table without an app bar (create_with,
  // "core/window_actions/window_open.h"). The caption window's own windows (its sample, the snap board, the notes
  // window) are made through it, since the windows' making docks the caption window and attaches its handlers.
  // None: no window is made (App::make_window fails).
  std::function<Result<void>(App&, std::string_view label)> make_window;
  // trace: writes a record to the trace log when tracing is on; none: nothing is traced.
  std::function<void(const nlohmann::json& record)> trace;
  // engine_event_pass: an engine event that no session sent (a profile change finding the other side's model
  // missing) through the engine host's handling of one event: its page form, traced, to every window; none:
  // nothing is sent.
  std::function<void(App&, const engine::Event& event)> engine_event_pass;
  // app_sound: the sound server's application sound (finding an application, loopbacks of process trees),
  // one for the program so that its loopback probe runs once; none: a capture of one application takes the
  // PC's sound, and the PC's sound without the program's own (dubbing) is not offered.
  std::shared_ptr<audio::AppSound> app_sound;
  // app_icon_png: the icons the application list shows, made from the desktop catalog's (audio::AppIconPng:
  // the shell decodes each one and encodes its pixels again); none: the list shows no icons.
  std::function<std::optional<std::vector<std::uint8_t>>(platform::AppCatalog&, const std::filesystem::path&)>
      app_icon_png;
  // context: the meeting context's hooks; empty ones: the feature is absent.
  ContextHooks context;
  // sharing: the sharing servers' bodies of the core's steps ("core/sharing_hooks.h"); empty hooks do nothing.
  SharingHooks sharing;
  // account: the account's bodies of the core's and the engine host's steps ("core/account_hooks.h"); empty
  // hooks: no account.
  AccountHooks account;
  // clipboard: the system clipboard; none: every write fails with kNoClipboard.
  Clipboard* clipboard = nullptr;
  // share_sheet: the desktop's share sheet; none: the program has none (nothing is shared).
  platform::ShareSheet* share_sheet = nullptr;
  // text_input: synthetic keyboard input into other applications; none: nothing can be typed or pasted there.
  platform::TextInput* text_input = nullptr;
  // updates: the updater's bodies of the core's steps ("core/update_hooks.h"); empty hooks do nothing.
  UpdateHooks updates;
  // usage: the usage records' bodies of the core's and the engine host's steps ("core/usage_hooks.h"); empty
  // hooks: nothing is counted.
  UsageHooks usage;
  // health: the running marker's, the crash records' and the recent events log's bodies of the core's and the
  // engine host's steps ("core/health_hooks.h"); empty hooks: nothing is recorded.
  HealthHooks health;
  // update_settings: the update service's endpoint and key, as the application context holds them.
  UpdateSettings update_settings;
  // assist: speak-to-type's bodies of the core's steps ("core/assist_hooks.h"); empty hooks do nothing.
  AssistHooks assist;
  // viewing: the watching mode's bodies of the core's and the engine host's steps ("core/viewing_hooks.h");
  // empty hooks: no media file is being captioned.
  ViewingHooks viewing;
  // browser_data_clear: clears what the shell's browser profile keeps for every page (its cookies, cache and
  // visited links); called from any thread, it never waits for the clearing. None: nothing is cleared.
  std::function<void()> browser_data_clear;
  // preview: preview mode's made-up answers ("core/engine_slot/meeting_preview.h"), asked only while preview
  // mode is on; none: they are null and nothing is emitted later.
  const MeetingPreview* preview = nullptr;
  // event_followers: the list of the features that follow a meeting's engine events, made for each run of a
  // host ("core/records/event_followers.h"); none: nothing follows them but the pages.
  EventFollowersMake event_followers;
  // meeting_followers: the list of the features that follow a meeting's start and end, made for each run of a
  // host ("core/records/meeting_followers.h"); none: nothing follows them.
  MeetingFollowersMake meeting_followers;
  // settings_followers: the list of the parts that follow a saved settings change, in their order
  // ("settings/followers.h"), made for each change; none: nothing follows a change.
  SettingsFollowersMake settings_followers;
  // feature_states: makes the features' records of AppState::features in the program's order, once the state
  // is registered ("core/records/feature_state.h"); none: each is made on its first ask.
  std::function<void(App&)> feature_states;
};

class App {
 public:
  // App: over `parts`; every pointer of it must be set.
  explicit App(AppParts parts);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  Windows& windows() const { return *parts_.windows; }
  Emitter& emitter() const { return *parts_.emitter; }
  Opener& opener() const { return *parts_.opener; }
  TrayIcons& trays() const { return *parts_.trays; }
  Tasks& tasks() const { return *parts_.tasks; }
  base::Clock& clock() const { return *parts_.clock; }
  const base::EnvLookup& env() const { return parts_.env; }
  const base::UserFolders& folders() const { return parts_.folders; }
  const SettingsDerived& derived() const { return parts_.derived; }
  std::span<const assets::WindowDecl> window_table() const { return parts_.window_table; }
  // gpu: the system's GPU facts, or null when nothing is known.
  platform::GpuFacts* gpu() const { return parts_.gpu; }
  const std::function<runtime::Accelerator(const runtime::Accelerator&)>& accelerator_of_build() const {
    return parts_.accelerator_of_build;
  }
  const engine::WarmShareOptions& warm_share_options() const { return parts_.warm_share; }
  const std::function<void(App&)>& start_listening() const { return parts_.start_listening; }
  const std::function<void(App&)>& stop_listening() const { return parts_.stop_listening; }
  const std::function<void(App&, bool)>& pause_listening() const { return parts_.pause_listening; }
  const auto& watch_spawn() const { return parts_.watch_spawn; }
  const auto& restart_engine() const { return parts_.restart_engine; }
  const MeetingHooks& meeting_hooks() const { return parts_.meeting; }
  const auto& global_keys() const { return parts_.global_keys; }
  const DuckVolumesStart& duck_volumes() const { return parts_.duck_volumes; }
  // ducking: the cell of the ducking service ("core/ducking/ducking.h"); shared with its restoring thread.
  const std::shared_ptr<DuckingCell>& ducking() const { return ducking_; }
  // window_manager: the desktop's window manager, or null.
  platform::WindowManager* window_manager() const { return parts_.window_manager; }
  // make_window: AppParts::make_window for `label`; without it NotFound "no window {label}", as for a label the
  // window table does not hold.
  [[nodiscard]] Result<void> make_window(std::string_view label);
  // app_sound: the program's application sound, or null.
  const std::shared_ptr<audio::AppSound>& app_sound() const { return parts_.app_sound; }
  const auto& app_icon_png() const { return parts_.app_icon_png; }
  const ContextHooks& context_hooks() const { return parts_.context; }
  const SharingHooks& sharing_hooks() const { return parts_.sharing; }
  const UpdateHooks& update_hooks() const { return parts_.updates; }
  const UsageHooks& usage_hooks() const { return parts_.usage; }
  const HealthHooks& health_hooks() const { return parts_.health; }
  const UpdateSettings& update_settings() const { return parts_.update_settings; }
  const AccountHooks& account_hooks() const { return parts_.account; }
  const AssistHooks& assist_hooks() const { return parts_.assist; }
  const ViewingHooks& viewing_hooks() const { return parts_.viewing; }
  // event_followers: the followers of the meeting's engine events for the host run `run`
  // (AppParts::event_followers), or none.
  EventFollowers event_followers(std::uint64_t run) {
    return parts_.event_followers ? parts_.event_followers(*this, run) : EventFollowers{};
  }
  // meeting_followers: the followers of a meeting's start and end (AppParts::meeting_followers), or none.
  MeetingFollowers meeting_followers() {
    return parts_.meeting_followers ? parts_.meeting_followers(*this) : MeetingFollowers{};
  }
  // settings_followers: the followers of a saved settings change (AppParts::settings_followers), or none.
  settings::SettingsFollowers settings_followers() {
    return parts_.settings_followers ? parts_.settings_followers(*this) : settings::SettingsFollowers{};
  }
  // feature_states_make: the features' records made in the program's order (AppParts::feature_states), when
  // it is set.
  void feature_states_make() {
    if (parts_.feature_states) parts_.feature_states(*this);
  }
  // preview_answers: preview mode's made-up answers (AppParts::preview), or null.
  const MeetingPreview* preview_answers() const { return parts_.preview; }
  // clipboard: the system clipboard (AppParts::clipboard), or one whose writes fail when the shell has none.
  Clipboard& clipboard() const;
  // share_sheet: the desktop's share sheet, or null.
  platform::ShareSheet* share_sheet() const { return parts_.share_sheet; }
  // text_input: the keyboard input into other applications, or null.
  platform::TextInput* text_input() const { return parts_.text_input; }
  // trace: hands `record` to the trace log (AppParts::trace), when there is one.
  void trace(const nlohmann::json& record) const {
    if (parts_.trace) parts_.trace(record);
  }
  // engine_event_pass: hands `event` to the engine host's handling (AppParts::engine_event_pass), when there
  // is one.
  void engine_event_pass(const engine::Event& event) {
    if (parts_.engine_event_pass) parts_.engine_event_pass(*this, event);
  }
  // theme_source: the desktop's preference, or null when the shell has none.
  ThemeSource* theme_source() const { return parts_.theme_source; }

  // browser_data_clear: AppParts::browser_data_clear, when there is one.
  void browser_data_clear() const {
    if (parts_.browser_data_clear) parts_.browser_data_clear();
  }
  // request_exit: asks the event loop to end with `code` (the clean-up at exit then runs).
  void request_exit(int code) const;
  // asset: the embedded asset at `path`, or nullopt.
  std::optional<std::string> asset(std::string_view path) const;
  // env_value: the environment variable `name`, or nullopt when it is not set.
  std::optional<std::string> env_value(std::string_view name) const;
  // system_file: the text of a system file, or nullopt when it cannot be read.
  std::optional<std::string> system_file(const std::filesystem::path& path) const;
  // post_to_ui: runs `work` on the user interface thread soon, without waiting (AppParts::post_to_ui).
  void post_to_ui(std::function<void()> work) const;

  ManagedRecords& records() { return records_; }
  WindowHandlers& window_handlers() { return handlers_; }
  BootWatchdogs& watchdogs() { return watchdogs_; }
  ProfileLock& profile_lock() { return profile_lock_; }
  // followed_theme: the system theme the theme follower last acted on; none before it started.
  Guarded<std::optional<std::string>>& followed_theme() { return followed_theme_; }
  // picked_paths: the paths the user picked in each window's dialogs (see "core/records/picked_paths.h").
  PickedPaths& picked_paths() { return parts_.picked_paths != nullptr ? *parts_.picked_paths : own_picked_paths_; }

  // state: AppState. Asking before set-up registered it is a fault of the program and ends the process.
  AppState& state() const;
  // state_registered: whether set-up has registered AppState.
  bool state_registered() const { return state_.load() != nullptr; }
  // register_state: makes `state` the AppState of the run, once; a second registration ends the process.
  void register_state(std::unique_ptr<AppState> state);

 private:
  AppParts parts_;
  ManagedRecords records_;
  WindowHandlers handlers_;
  BootWatchdogs watchdogs_;
  ProfileLock profile_lock_;
  PickedPaths own_picked_paths_;
  std::shared_ptr<DuckingCell> ducking_ = std::make_shared<DuckingCell>();
  Guarded<std::optional<std::string>> followed_theme_;
  std::unique_ptr<AppState> owned_state_;
  std::atomic<AppState*> state_{nullptr};
  std::mutex register_mutex_;
};

}  // namespace tavro::app::core
