/*
 * Takes the single-instance lock or hands over to the program holding it, then builds Qt, the
 * application context, the page host, the windows and the other tools, and last the App that works
 * through them. The App gets raw pointers to locals of run_app, so declaration order is lifetime
 * order: what stands before the App is destroyed after it. Windows and page commands need the App
 * before it exists and reach it through app_handle, null until then. Once the event loop ends, the
 * remaining steps take things down by hand in a fixed order.
 */
#include "ui/run_app.h"

#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "assets/ui_packs.h"
#include "assets/window_table.h"
#include "base/files.h"
#include "base/log.h"
#include "base/thread.h"
#include "core/app.h"
#include "core/app_context.h"
#include "core/caption_window/app_bar.h"
#include "core/caption_window/failure_hook.h"
#include "core/fatal.h"
#include "core/lifecycle/entry.h"
#include "core/lifecycle/exit_steps.h"
#include "core/lifecycle/second_launch.h"
#include "core/lifecycle/single_instance.h"
#include "core/lifecycle/startup.h"
#include "core/lifecycle/web_profile.h"
#include "core/preview_mode.h"
#include "core/state/program_sound.h"
#include "core/tray/tray.h"
#include "core/window_actions/app_window_event.h"
#include "core/window_actions/window_open.h"
#include "embedded/web_assets.h"
#include "platform/linux/linux_gpu.h"
#include "platform/linux/no_share_sheet.h"
#include "platform/linux/x11_hotkeys.h"
#include "platform/linux/x11_text_input.h"
#include "platform/linux/x11_window_manager.h"
#include "ui/app_icon.h"
#include "ui/clipboard.h"
#include "ui/exe_icon.h"
#include "ui/instance_server.h"
#include "ui/page_host/file_dialogs.h"
#include "ui/page_host/page_drawing.h"
#include "ui/page_host/page_events.h"
#include "ui/page_host/program_page_host.h"
#include "ui/page_host/web_engine_start.h"
#include "ui/page_print.h"
#include "ui/portal_theme.h"
#include "ui/qt_opener.h"
#include "ui/qt_tray.h"
#include "ui/qt_windows.h"
#include "ui/ui_thread.h"

namespace tavro::app::ui {
namespace {

constexpr std::size_t kContextStack = 8 * 1024 * 1024;

// SingleInstanceGuard: the first instance's lock, or the decision that this start hands over and ends.
struct SingleInstanceGuard {
  // Sits in the guard, a local of run_app, so the lock object lives for the whole run.
  core::InstanceLock lock;
  core::InstancePaths paths;
  // Set when this start took the lock. With this false and exit_code empty, the program runs
  // unguarded and opens no instance socket.
  bool active = false;
  std::optional<int> exit_code;  // set: this start ends with it
};

// Leaves one of three results in `guard`: active, an exit code, or neither. Neither means that the
// guard is not wanted or its folder could not be made, and the program starts all the same.
void single_instance_guard(const base::EnvLookup& env, const base::UserFolders& folders, std::uint64_t argument_count,
                           SingleInstanceGuard& guard) {
  if (!core::single_instance_wanted(env, core::preview_enabled(env))) return;
  guard.paths = core::instance_paths(folders);
  if (auto folder = base::ensure_private_folder(guard.paths.folder); !folder) {
    base::log_line("tavro", "running without the single-instance guard: " + folder.error().message);
    return;
  }
  // The lock decides who is first, and the socket is tried after the lock was refused. In the
  // reverse order, two starts at the same moment could both find nobody answering.
  if (guard.lock.try_take(guard.paths.lock)) {
    guard.active = true;
    return;
  }
  // A hand-over that worked ends this start with 0, one without an answer with 1; either way no
  // second copy goes on to build its windows.
  if (core::hand_over(guard.paths.socket, argument_count)) {
    guard.exit_code = 0;
  } else {
    base::log_line("tavro", "another Tavro is running and did not answer");
    guard.exit_code = 1;
  }
}

// build_context: the application context, on its own thread with a large stack.
core::AppContext build_context(const assets::AssetMap& assets) {
  // Two layers: the optional stays empty if the thread ends without storing an answer, while the
  // Result inside carries the builder's own error.
  std::optional<Result<core::AppContext>> built;
  // The lambda uses `built` and `assets` by reference, which holds because the thread is joined
  // before this function reads the answer or returns.
  auto thread = base::spawn_thread({.name = "tavro-context", .stack_size = kContextStack},
                                   [&] { built = core::app_context_build(assets::window_table(), assets); });
  if (!thread) core::fatal("unable to create thread with 8MiB stack");
  thread->join();
  if (!built || !*built) {
    base::log_line("tavro", "building the application context failed: " +
                                (built ? built->error().message : std::string("the thread ended early")));
    // Ends the process at once, without running destructors or exit handlers.
    std::_Exit(core::kFatalExitCode);
  }
  // The first star opens the optional, the second the Result; the check above has shown that both
  // hold a value.
  return std::move(**built);
}

}  // namespace

int run_app(int argc, char** argv, UiOptions options) {
  core::app_bar_failure_hook();
  const base::EnvLookup env = core::process_env();
  const base::UserFolders folders = base::user_folders();
  SingleInstanceGuard guard;
  // The program's own name is not counted: argc 3 hands over 2, argc 1 hands over 0. The test also
  // covers argc 0, where the subtraction would turn into a huge unsigned number.
  single_instance_guard(env, folders, argc > 1 ? static_cast<std::uint64_t>(argc - 1) : 0, guard);
  if (guard.exit_code) return *guard.exit_code;

  // Has to come before the QApplication: Qt WebEngine wants custom URL schemes registered before
  // the application is made.
  web_engine_prepare();
  if (options.before_application) options.before_application();
  QApplication qt(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tavro"));
  // Qt would otherwise end the loop by itself with the last window; the lastWindowClosed handler
  // below decides instead.
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setWindowIcon(app_icon());
  // Asked once the QApplication exists, because the message box needs one, and before the context,
  // pages and windows are built, so a plain return is enough here.
  if (web_engine_refuses()) {
    // Said where the user looks, not only on a terminal nobody reads after a start from the menu.
    base::log_line("tavro", kRootRefusal);
    QMessageBox::critical(nullptr, QStringLiteral("Tavro"), QString::fromUtf8(kRootRefusal));
    return 1;
  }
  choose_page_drawing();

  const core::AppContext context = build_context(options.assets.value_or(embedded::web_assets()));

  UiInvoker invoker(&qt);
  // Stays null in a run where nothing asks for the profile. The clearing of browser data and the
  // final delete read this same variable, so both must cope with null.
  QWebEngineProfile* profile = nullptr;
  const auto profile_of_run = [&]() -> QWebEngineProfile* {
    // Made on first use, after the start-up has reset its folder.
    if (profile == nullptr) {
      profile = program_profile(core::webview_profile_folder(folders), &qt,
                                assets::accept_languages(assets::system_ui_languages(env)));
    }
    return profile;
  };

  core::App* app_handle = nullptr;
  // The pages' commands reach the App, which exists before any window can call.
  core::FunctionCommands commands([&options, &app_handle](core::InvokeCall call) {
    // Answers false when no dispatcher is plugged in or the App is not built yet, and then leaves
    // `call` unmoved. `options` is held by reference, so its callbacks must stay in place for the
    // whole run.
    return options.commands && app_handle != nullptr && options.commands(*app_handle, std::move(call));
  });
  PageEvents events;
  QtOpener opener(invoker);
  core::PickedPaths picked;
  const std::unique_ptr<FileDialogs> dialogs = file_dialogs_for(env);
  // Held by pointer so that the end of run_app can drop the host at a chosen moment, before the
  // profile, rather than at the closing brace.
  auto pages = std::make_unique<ProgramPageHost>(profile_of_run, PageHostParts{.assets = context.asset_map,
                                                                               .commands = &commands,
                                                                               .events = &events,
                                                                               .opener = &opener,
                                                                               .dialogs = dialogs.get(),
                                                                               .picked = &picked});

  // Made before the windows and the App and gone after them: the windows ask it about the pointer's button, and
  // the exit steps clear the docked strip's reserved edge through it.
  auto made_window_manager = platform::x11_window_manager();
  // Not fatal: the pointer below becomes null, and the windows and the App are given that null.
  if (!made_window_manager)
    base::log_line("windows", "no window manager hints: " + made_window_manager.error().message);
  const std::unique_ptr<platform::WindowManager> window_manager =
      made_window_manager ? std::move(*made_window_manager) : nullptr;
  const std::unique_ptr<PrintDialogs> print_dialogs = print_dialogs_for(env);
  QtWindows windows(
      invoker, *pages,
      [&app_handle](const core::WindowEvent& event) {
        // Events that arrive while the App is still being built are dropped here.
        if (app_handle != nullptr) app_window_event(*app_handle, event);
      },
      window_manager.get(), print_dialogs.get());
  QtTrayIcons trays(invoker, app_icon());
  PortalTheme theme;
  ProgramClipboard clipboard(invoker);
  const std::unique_ptr<platform::ShareSheet> share_sheet = platform::no_share_sheet();
  auto made_text_input = platform::x11_text_input();
  if (!made_text_input) base::log_line("typing", "no keyboard input: " + made_text_input.error().message);
  const std::unique_ptr<platform::TextInput> text_input = made_text_input ? std::move(*made_text_input) : nullptr;
  // hardware_concurrency may answer 0 when the count is unknown, hence the floor of 2; the pool
  // sizes are then capped at 8. So 0 or 1 gives 2, 6 gives 6 and 16 gives 8.
  const std::size_t cores = std::max(2u, std::thread::hardware_concurrency());
  core::PoolTasks tasks(std::min<std::size_t>(cores, 8), std::min<std::size_t>(cores, 8));

  core::AppParts parts;
  parts.windows = &windows;
  parts.emitter = &events;
  parts.opener = &opener;
  parts.trays = &trays;
  parts.theme_source = &theme;
  parts.tasks = &tasks;
  // Task replies travel to the pages through the event loop; what is posted after it ends never runs.
  parts.post_to_ui = [&qt](std::function<void()> work) {
    // Queued even when the caller is already on the user interface thread, so the work does not
    // run inside the caller's own call.
    QMetaObject::invokeMethod(&qt, std::move(work), Qt::QueuedConnection);
  };
  // Posted like the exit, so that a deletion that ends the program clears the profile before the loop ends.
  parts.browser_data_clear = [&qt, &profile] {
    QMetaObject::invokeMethod(
        &qt,
        [&profile] {
          // Looks at the profile when the posted work runs, not when it was posted; one made in
          // between is still cleared.
          if (profile == nullptr) return;
          profile->clearHttpCache();
          profile->cookieStore()->deleteAllCookies();
          profile->clearAllVisitedLinks();
        },
        Qt::QueuedConnection);
  };
  parts.exit = [&qt](int code) {
    // The code is captured by value because the caller has returned by the time this runs. Work
    // posted to `qt` earlier goes first, so a clear followed by an exit happens in that order.
    QMetaObject::invokeMethod(
        &qt, [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
  };
  parts.window_table = context.window_table;
  parts.assets = context.assets;
  parts.picked_paths = &picked;
  parts.env = env;
  parts.folders = folders;
  parts.derived = options.derived;
  parts.warm_share = options.warm_share;
  // Declared before the App, which gets the bare pointer, so the facts outlive it.
  const std::unique_ptr<platform::GpuFacts> gpu = platform::linux_gpu_facts();
  parts.gpu = gpu.get();
  // The callbacks are copied, not moved: the commands lambda above still reads `options` during
  // the run.
  parts.start_listening = options.start_listening;
  parts.stop_listening = options.stop_listening;
  parts.pause_listening = options.pause_listening;
  parts.restart_engine = options.restart_engine;
  parts.watch_spawn = options.watch_spawn;
  parts.duck_volumes = options.duck_volumes;
  parts.meeting = options.meeting;
  parts.global_keys = [](platform::KeyPressHandler handler) { return platform::x11_global_keys(std::move(handler)); };
  parts.window_manager = window_manager.get();
  parts.make_window = core::create_without_app_bar;
  parts.trace = options.trace;
  parts.engine_event_pass = options.engine_event_pass;
  parts.context = options.context;
  parts.sharing = options.sharing;
  parts.updates = options.updates;
  parts.usage = options.usage;
  parts.health = options.health;
  parts.update_settings = context.updates;
  parts.account = options.account;
  parts.assist = options.assist;
  parts.viewing = options.viewing;
  parts.preview = options.preview;
  parts.event_followers = options.event_followers;
  parts.settings_followers = options.settings_followers;
  parts.meeting_followers = options.meeting_followers;
  parts.feature_states = options.feature_states;
  parts.app_sound = core::program_app_sound();
  parts.app_icon_png = exe_icon_png;
  parts.clipboard = &clipboard;
  parts.share_sheet = share_sheet.get();
  parts.text_input = text_input.get();
  // Takes the parts by move, so `parts` must not be read after this line.
  core::App app(std::move(parts));
  // From here on window events and page commands get through to the App.
  app_handle = &app;

  // Declared after the App and so destroyed before it, as its callback holds a reference to the
  // App. It does not listen yet; the first turn of the loop starts that.
  InstanceServer instance_server([&app](std::uint64_t count) { core::second_launch(app, count); });
  // Without a tray to come back from, the program would run on with no way to reach it, so the
  // loop ends with 0.
  QObject::connect(&qt, &QGuiApplication::lastWindowClosed, &qt, [&app] {
    if (!core::tray_keeps_running(app)) QCoreApplication::exit(0);
  });
  // Queued here and run once exec has started the loop. Capturing by reference holds because these
  // locals outlive the loop.
  QTimer::singleShot(0, &qt, [&] {
    if (auto ready = core::app_setup(app); !ready) core::fatal("Failed to setup app: " + ready.error().message);
    // A second start is answered once the windows can be brought forward.
    if (guard.active) {
      // A socket that cannot be opened is logged and the run goes on; this start still holds the
      // lock.
      if (auto listening = instance_server.listen(guard.paths.socket); !listening) {
        base::log_line("tavro", listening.error().message);
      }
    }
  });

  const int code = QApplication::exec();

  // The loop has ended: nothing may wait on it any more.
  invoker.close();
  app.watchdogs().stop_all();
  // Runs while the windows, the tray and the window manager still exist, since the exit steps work
  // through them.
  core::on_exit(app);
  // A host let go at the exit still reads the program's state: end the process here, before that state goes
  // (the settings and downloads are written whole or not at all, so nothing is left half).
  if (app.state_registered() && app.state().engine.host_let_go()) {
    // _Exit does not flush the C streams, so buffered output would be lost without this.
    std::fflush(nullptr);
    std::_Exit(code);
  }
  // Shut down while the App, the windows and the pages still stand, ahead of the teardown below.
  tasks.shutdown();
  (void)app.records().tray.icon.take();
  windows.close_all();
  // A closed window is deleted through a posted event (WA_DeleteOnClose), and no loop is left to
  // deliver it. Sending these events here makes the windows and their web views go before the page
  // host and the profile.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  pages.reset();
  // Comes after the pages, because a web engine profile must outlive the pages that use it.
  // Deleting null is harmless when no profile was made.
  delete profile;
  return code;
}

}  // namespace tavro::app::ui
