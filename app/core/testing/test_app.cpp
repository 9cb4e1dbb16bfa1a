/*
 * Builds one App over test doubles and lets a test read back what it did. The constructor fills in
 * a default environment and memory text, the test adjusts the members, and make() gathers them
 * into AppParts, constructs the App and joins the fake windows' events to it. make_with() goes
 * through make() and then adds the settings state, while command_reply() works on any App. The App
 * is handed pointers into the TestApp, which must therefore stay in place and outlive it.
 */
#include "core/testing/test_app.h"

#include "assets/window_table.h"
#include "core/commands/dispatch.h"
#include "core/window_actions/app_window_event.h"
#include "core/window_actions/window_open.h"

namespace tavro::app::core::testing {

TestApp::TestApp() {
  env["HOME"] = home.path().string();
  env["XDG_CONFIG_HOME"] = (home / "config").string();
  env["XDG_DATA_HOME"] = (home / "data").string();
  env["XDG_CACHE_HOME"] = (home / "cache").string();
  env["XDG_RUNTIME_DIR"] = (home / "runtime").string();
  meminfo = "MemTotal:       16000000 kB\nMemFree:         1000000 kB\n";
}

TestApp::~TestApp() {
  // The sink goes first because it dereferences app, which is already null while reset() runs the
  // App's destructor.
  windows.set_event_sink(nullptr);
  app.reset();
}

App& TestApp::make() {
  if (app) return *app;
  AppParts parts;
  parts.windows = &windows;
  parts.emitter = &emitter;
  parts.opener = &opener;
  parts.trays = &trays;
  parts.tasks = runtime != nullptr ? runtime : &tasks;
  // An exit only leaves its code here and the test process runs on: exit(3) turns exit_code from
  // -1 to 3.
  parts.exit = [this](int code) { exit_code.store(code); };
  parts.window_table = assets::window_table();
  parts.assets = [this](std::string_view path) -> std::optional<std::string> {
    // Reads the member map at each call, unlike the environment below, so an asset added after
    // make() is still found.
    const auto found = assets.find(std::string(path));
    if (found == assets.end()) return std::nullopt;
    return found->second;
  };
  // The hook owns a copy, so changing env after make() has no effect on the App.
  const auto env_copy = env;
  parts.env = [env_copy](std::string_view name) -> std::optional<std::string> {
    const auto found = env_copy.find(std::string(name));
    if (found == env_copy.end()) return std::nullopt;
    return found->second;
  };
  // The folders are looked up through the env hook, so it must be set before this line.
  parts.folders = base::user_folders(parts.env, 1000);
  parts.clock = real.clock != nullptr ? real.clock : &clock;
  parts.derived = derived;
  parts.context = context;
  parts.sharing = sharing;
  parts.updates = updates;
  parts.usage = usage;
  parts.health = health;
  parts.update_settings = update_settings;
  parts.account = account;
  parts.assist = assist;
  parts.viewing = viewing;
  parts.preview = preview;
  parts.warm_share = warm_share;
  parts.post_to_ui = post_to_ui;
  parts.browser_data_clear = browser_data_clear;
  parts.start_listening = start_listening;
  parts.stop_listening = stop_listening;
  parts.pause_listening = pause_listening;
  parts.restart_engine = restart_engine;
  parts.watch_spawn = watch_spawn;
  parts.global_keys = global_keys;
  parts.engine_event_pass = engine_event_pass;
  parts.duck_volumes = duck_volumes;
  parts.meeting = meeting;
  parts.settings_followers = settings_followers;
  parts.meeting_followers = meeting_followers;
  parts.app_sound = app_sound;
  parts.gpu = &gpu;
  // The test machine has the GPU its facts describe: a session may name DirectML.
  parts.accelerator_of_build = [](const runtime::Accelerator& wanted) { return wanted; };
  parts.clipboard = real.clipboard != nullptr ? real.clipboard : &clipboard;
  parts.share_sheet = &share_sheet;
  parts.make_window = create_without_app_bar;
  parts.text_input = real.text_input != nullptr ? real.text_input : &text_input;
  // A real window manager wins even when wm_attached is false; that flag only chooses between the
  // fake and none.
  parts.window_manager = real.window_manager != nullptr ? real.window_manager : wm_attached ? &window_manager : nullptr;
  parts.trace = [this](const nlohmann::json& record) {
    std::lock_guard lock(trace_mutex);
    trace_records.push_back(record);
  };
  parts.theme_source = theme_source != nullptr ? theme_source : &theme;
  const auto meminfo_copy = meminfo;
  parts.read_system_file = [meminfo_copy](const std::filesystem::path& path) -> std::optional<std::string> {
    // Every other path reads as missing, so the host's own files never reach a test through this
    // hook.
    if (path == "/proc/meminfo") return meminfo_copy;
    return std::nullopt;
  };
  app = std::make_unique<App>(std::move(parts));
  // Set only once app is assigned, since the handler dereferences it; window events sent earlier
  // reach no App.
  windows.set_event_sink([this](const WindowEvent& event) { app_window_event(*app, event); });
  return *app;
}

App& TestApp::make_with(settings::Settings in_force) {
  App& made = make();
  auto file = std::make_unique<settings::SettingsFile>(base::program_folders(made.folders()).config / "config.json");
  made.register_state(std::make_unique<AppState>(std::move(file), std::move(in_force), false,
                                                 engine::LiveWarmShare::warm_share_new(made.warm_share_options())));
  return made;
}

std::vector<nlohmann::json> TestApp::traced() const {
  std::lock_guard lock(trace_mutex);
  return trace_records;
}

Result<nlohmann::json> command_reply(App& app, std::string name, nlohmann::json args, std::string window) {
  std::optional<Result<nlohmann::json>> got;
  const bool taken = dispatch_command(
      app, InvokeCall{std::move(name), CallArguments{std::move(args)}, std::move(window),
                      InvokeReply("test", [&](Result<nlohmann::json> reply) { got = std::move(reply); })});
  // Tells a command that dispatch did not take from one that was taken but has not answered by
  // now.
  if (!taken) return fail(ErrorKind::Internal, "not dispatched");
  if (!got) return fail(ErrorKind::Internal, "no reply");
  return std::move(*got);
}

}  // namespace tavro::app::core::testing
