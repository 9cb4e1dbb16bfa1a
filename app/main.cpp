// The program's entry: the uninstaller's two words, or the program with its windows.
#include <string>
#include <utility>
#include <vector>

#include "account/account_hooks.h"
#include "assist/camera/camera_state.h"
#include "assist/camera/program_camera.h"
#include "assist/my_speech/my_speech.h"
#include "assist/my_speech/program_my_speech.h"
#include "assist/selection/selection_commands.h"
#include "assist/speak_to_type/program_runs.h"
#include "assist/speak_to_type/speak_to_type.h"
#include "core/commands/dispatch.h"
#include "core/lifecycle/entry.h"
#include "engine/other_side/warm_check_hooks.h"
#include "engine_host/dub_ducking.h"
#include "engine_host/event_fanout.h"
#include "engine_host/listening/host_services.h"
#include "engine_host/listening/pause_listening.h"
#include "engine_host/listening/restart_engine.h"
#include "engine_host/listening/session_build.h"
#include "engine_host/listening/start_listening.h"
#include "engine_host/listening/stop_listening.h"
#include "engine_host/trace/trace_log.h"
#include "os/health_hooks.h"
#include "os/preview/preview_answers.h"
#include "os/preview/preview_scripts.h"
#include "os/update/update_hooks.h"
#include "os/usage/usage_hooks.h"
#include "program/program_commands.h"
#include "program/program_context.h"
#include "program/program_event_followers.h"
#include "program/program_feature_states.h"
#include "program/program_meeting.h"
#include "program/program_meeting_followers.h"
#include "program/program_settings_followers.h"
#include "sharing/nearby/sharing_hooks.h"
#include "ui/run_app.h"
#include "viewing/subtitles/subtitle_keeping.h"
#include "viewing/viewing_hooks.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const tavro::app::core::EntryChoice choice = tavro::app::core::entry_choice(args);
  if (choice.mode != tavro::app::core::EntryMode::Run)
    return tavro::app::core::uninstall_run(choice, tavro::app::core::process_env());
  tavro::app::ui::UiOptions options;
  options.commands = [](tavro::app::core::App& app, tavro::app::core::InvokeCall call) {
    return tavro::app::core::dispatch_command(app, std::move(call), tavro::app::program::program_command_handlers());
  };
  options.derived = tavro::app::engine_host::program_settings_derived();
  options.start_listening = [](tavro::app::core::App& app) { tavro::app::engine_host::start_listening(app); };
  options.stop_listening = [](tavro::app::core::App& app) { tavro::app::engine_host::stop_listening(app); };
  options.pause_listening = [](tavro::app::core::App& app, bool on) {
    tavro::app::engine_host::pause_listening(app, on);
  };
  options.restart_engine = [](tavro::app::core::App& app, const tavro::app::settings::Settings& settings) {
    tavro::app::engine_host::restart_engine(app, settings);
  };
  options.watch_spawn = tavro::app::engine_host::program_watch_spawn;
  options.duck_volumes = tavro::app::engine_host::program_duck_volumes;
  options.meeting = tavro::app::program::program_meeting_hooks();
  options.trace = [](const nlohmann::json& record) { tavro::app::engine_host::trace_event(record); };
  options.engine_event_pass = &tavro::app::engine_host::engine_event_emit;
  options.context = tavro::app::program::program_context_hooks();
  options.sharing = tavro::app::sharing::program_sharing_hooks();
  options.updates = tavro::app::os::program_update_hooks();
  options.usage = tavro::app::os::program_usage_hooks();
  options.health = tavro::app::os::program_health_hooks();
  options.preview = &tavro::app::os::program_preview_answers();
  options.event_followers = tavro::app::program::program_event_followers;
  options.settings_followers = tavro::app::program::program_settings_followers;
  options.meeting_followers = tavro::app::program::program_meeting_followers;
  options.feature_states = tavro::app::program::program_feature_states;
  options.viewing = tavro::app::viewing::program_viewing_hooks();
  options.account = tavro::app::account::program_account_hooks();
  options.assist = tavro::app::assist::program_assist_hooks(
      tavro::app::assist::program_speak_to_type_runs(&tavro::app::os::preview_my_scripted_lines));
  tavro::app::assist::my_speech_hooks_add(
      options.assist, tavro::app::assist::program_my_speech_runs(&tavro::app::os::preview_my_scripted_lines));
  options.assist.selection = [](tavro::app::core::App& app) { tavro::app::assist::selection::selection_trigger(app); };
  options.assist.camera_support = tavro::app::assist::program_camera_support;
  tavro::app::assist::camera_hooks_add(options.assist);
  tavro::engine::other_side_warm_hooks(options.warm_share);
  return tavro::app::ui::run_app(argc, argv, std::move(options));
}
