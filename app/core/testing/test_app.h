// TestApp: an App over the recording fakes, a private home in a temporary folder and a manual clock, for the
// tests of the application's plain code.
//
//   TestApp t;
//   t.env["TAVRO_CONFIG"] = (t.home / "alt.json").string();   // before make()
//   App& app = t.make();
//   ASSERT_TRUE(app_setup(app));
//   EXPECT_TRUE(t.windows.exists("setup"));
//
// The environment holds HOME and the four XDG folders under the temporary home, and nothing else unless the
// test adds it. The window table is the program's own.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/testing/temp_folder.h"
#include "core/app.h"
#include "core/testing/core_settings_followers.h"
#include "core/testing/fake_clipboard.h"
#include "core/testing/fake_emitter.h"
#include "core/testing/fake_opener.h"
#include "core/testing/fake_tasks.h"
#include "core/testing/fake_theme_source.h"
#include "core/testing/fake_tray.h"
#include "core/testing/fake_windows.h"
#include "platform/fake/fake_gpu.h"
#include "platform/fake/fake_share_sheet.h"
#include "platform/fake/fake_text_input.h"
#include "platform/fake/fake_window_manager.h"

namespace tavro::app::core::testing {

struct TestApp {
  TestApp();
  ~TestApp();

  // make: the App (made once; later changes to the members below no longer count).
  App& make();
  // make_with: make(), with AppState registered over `in_force` (as set-up would, without its other steps);
  // the settings file is <config>/tavro/config.json, not written.
  App& make_with(settings::Settings in_force);

  base::testing::TempFolder home{"tavro-app"};
  std::map<std::string, std::string> env;
  std::map<std::string, std::string> assets;  // embedded assets by path
  std::optional<std::string> meminfo;         // /proc/meminfo; nullopt: unreadable
  SettingsDerived derived;
  ContextHooks context;            // the meeting context's hooks (AppParts::context); empty unless the test sets them
  SharingHooks sharing;            // the sharing servers' hooks (AppParts::sharing); empty unless the test sets them
  AccountHooks account;            // the account's hooks (AppParts::account); empty unless the test sets them
  UsageHooks usage;                // the usage records' hooks (AppParts::usage); empty unless the test sets them
  HealthHooks health;              // the health records' hooks (AppParts::health); empty unless the test sets them
  UpdateHooks updates;             // the updater's hooks (AppParts::updates); empty unless the test sets them
  UpdateSettings update_settings;  // the update service's endpoint and key (none, as in this build)
  AssistHooks assist;              // speak-to-type's hooks (AppParts::assist); empty unless the test sets them
  ViewingHooks viewing;            // the watching mode's hooks (AppParts::viewing); empty unless the test sets them
  const MeetingPreview* preview = nullptr;  // preview mode's answers (AppParts::preview); none unless set
  engine::WarmShareOptions warm_share;      // the options of the warm-up share set-up makes
  base::ManualClock clock;
  FakeWindows windows;
  FakeEmitter emitter;
  FakeOpener opener;
  FakeTrays trays;
  FakeTasks tasks;
  FakeClipboard clipboard;
  platform::FakeShareSheet share_sheet;  // available, unless the test says otherwise
  platform::FakeTextInput text_input;    // the keyboard into other applications
  FakeThemeSource theme;                 // the desktop's light or dark preference (light unless the test sets it)
  ThemeSource* theme_source = nullptr;   // when set, the App's in place of `theme`
  // gpu: the system's GPU facts; unknown (as on this build's machines) unless the test sets them.
  platform::FakeGpuFacts gpu;
  // runtime: when set, the App's task runtime in place of the `tasks` queue (a PoolTasks for threaded tests).
  Tasks* runtime = nullptr;
  // post_to_ui: the App's way to the user interface thread (a FakeUiThread's post); none: inline.
  std::function<void(std::function<void()>)> post_to_ui;
  // browser_data_clear: the shell's clearing of its browser profile; none unless the test sets it.
  std::function<void()> browser_data_clear;
  // The App's hooks of the same names (AppParts); none unless the test sets them.
  std::function<void(App&)> start_listening;
  std::function<void(App&)> stop_listening;
  std::function<void(App&, bool)> pause_listening;
  std::function<void(App&, const settings::Settings&)> restart_engine;
  decltype(AppParts::watch_spawn) watch_spawn;
  decltype(AppParts::global_keys) global_keys;
  decltype(AppParts::engine_event_pass) engine_event_pass;
  DuckVolumesStart duck_volumes;
  MeetingHooks meeting;
  // settings_followers: the followers of a saved settings change (AppParts::settings_followers): the core's own
  // unless the test sets others.
  SettingsFollowersMake settings_followers = core_settings_followers;
  // meeting_followers: the followers of a meeting's start and end (AppParts::meeting_followers); none unless the
  // test sets them.
  MeetingFollowersMake meeting_followers;
  std::shared_ptr<audio::AppSound> app_sound;  // AppParts::app_sound; none unless the test sets it
  // window_manager: the App's window manager; set wm_attached to false for an App without one.
  platform::FakeWindowManager window_manager;
  bool wm_attached = true;
  // real: the desktop's own parts, for tests on a display; each one set is the App's in place of its fake.
  struct RealParts {
    Clipboard* clipboard = nullptr;
    platform::TextInput* text_input = nullptr;
    platform::WindowManager* window_manager = nullptr;
    base::Clock* clock = nullptr;  // a real engine's session runs in real time
  } real;
  // traced: the records the App traced so far (any thread traces).
  std::vector<nlohmann::json> traced() const;
  mutable std::mutex trace_mutex;
  std::vector<nlohmann::json> trace_records;
  std::atomic<int> exit_code{-1};  // the code of the last exit asked for
  std::unique_ptr<App> app;
};

// command_reply: the reply of the page command `name` sent from the window `window`, answered at once (a command
// that runs on a task answers only once the test runs the tasks: "no reply" until then).
Result<nlohmann::json> command_reply(App& app, std::string name, nlohmann::json args, std::string window = "settings");

}  // namespace tavro::app::core::testing
