// run_app: the program with its windows: builds the application on Qt and runs it until it ends.
//
// In order: the panic hook (the docked strip's app bar goes first whatever ends the process); the
// single-instance guard (a second start hands over its argument count and ends with 0); the tavro:// scheme;
// the Qt application; the application context, built on the thread "tavro-context" with an 8 MiB stack; the
// page host (the pages of the asset map, each window's bridge to the commands, the events to pages); the App
// over the Qt windows, the events, tray, opener and the task runtime; then the event loop, whose first turn runs the
// set-up hook (app_setup) before any window exists. Closing the last window keeps the program in the tray (when the
// desktop has one); quitting ends the loop, after which the exit steps run on the user interface thread.
//
//   int main(int argc, char** argv) { return tavro::app::ui::run_app(argc, argv, {}); }
//
// Fatal starts end the process: "unable to create thread with 8MiB stack"; a context that cannot be built
// (exit code 101); "Failed to setup app: {error}".
#pragma once

#include <functional>
#include <optional>

#include "assets/asset_map.h"
#include "core/app.h"
#include "core/commands/page_commands.h"
#include "core/records/settings_derived.h"
#include "engine/models/live_warm_share.h"

namespace tavro::app::core {
class App;
}

namespace tavro::app::ui {

// UiOptions: what the later parts of the program plug in; each has a default that works without them.
struct UiOptions {
  // before_application: runs before the Qt application exists, after the tavro:// scheme is registered.
  std::function<void()> before_application;
  // commands: where the pages' commands go (the dispatcher); none: every command is "not found".
  //   options.commands = [](App& app, InvokeCall call) { return dispatch_command(app, std::move(call)); };
  std::function<bool(core::App& app, core::InvokeCall call)> commands;
  std::optional<assets::AssetMap> assets;           // the embedded page assets; none: the program's own (web/)
  core::SettingsDerived derived;                    // the values derived from the settings
  engine::WarmShareOptions warm_share;              // what the warm-up prepares with
  std::function<void(core::App&)> start_listening;  // the start of listening (AppParts::start_listening)
  // stop_listening, pause_listening, restart_engine, watch_spawn: AppParts' of the same names.
  std::function<void(core::App&)> stop_listening;
  std::function<void(core::App&, bool)> pause_listening;
  std::function<void(core::App&, const settings::Settings&)> restart_engine;
  decltype(core::AppParts::watch_spawn) watch_spawn;
  core::DuckVolumesStart duck_volumes;  // AppParts::duck_volumes
  core::MeetingHooks meeting;           // AppParts::meeting
  // trace: AppParts' trace (the trace log).
  decltype(core::AppParts::trace) trace;
  decltype(core::AppParts::engine_event_pass) engine_event_pass;  // AppParts::engine_event_pass
  core::ContextHooks context;                                     // AppParts::context
  core::SharingHooks sharing;                                     // AppParts::sharing
  core::UpdateHooks updates;                                      // AppParts::updates
  core::UsageHooks usage;                                         // AppParts::usage
  core::HealthHooks health;                                       // AppParts::health
  core::AccountHooks account;                                     // AppParts::account
  core::AssistHooks assist;                                       // AppParts::assist
  core::ViewingHooks viewing;                                     // AppParts::viewing
  const core::MeetingPreview* preview = nullptr;                  // AppParts::preview
  core::EventFollowersMake event_followers;                       // AppParts::event_followers
  core::SettingsFollowersMake settings_followers;                 // AppParts::settings_followers
  core::MeetingFollowersMake meeting_followers;                   // AppParts::meeting_followers
  std::function<void(core::App&)> feature_states;                 // AppParts::feature_states
};

// run_app: runs the program; answers the process's exit code.
int run_app(int argc, char** argv, UiOptions options);

}  // namespace tavro::app::ui
