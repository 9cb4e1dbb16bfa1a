// The floating windows on a real X server with openbox: stepping back behind the settings window, and floating
// again once another application's window has had the focus for three polls.
#include "core/window_actions/front.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMetaObject>
#include <QWebEngineProfile>
#include <chrono>
#include <mutex>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "assets/window_table.h"
#include "base/log.h"
#include "core/app.h"
#include "core/testing/fake_emitter.h"
#include "core/testing/fake_opener.h"
#include "core/testing/fake_tasks.h"
#include "core/testing/fake_tray.h"
#include "core/window_actions/window_open.h"
#include "platform/linux/x11_window_manager.h"
#include "tests/ui/blank_page_host.h"
#include "tests/ui/desktop_test_main.h"
#include "tests/ui/spin_until.h"
#include "tests/ui/x_session.h"
#include "ui/page_host/web_engine_start.h"
#include "ui/qt_windows.h"

namespace tavro::testing {
namespace {

using app::core::WindowEvent;
using app::core::WindowEventKind;
using app::ui::QtWindows;
using std::chrono::seconds;
using ::testing::Contains;

// Null except while desktop_test_main runs the tests, so only test bodies and the fixture may use
// it.
XSession* session = nullptr;

// Joins the real QtWindows and X11 window manager to an App whose emitter, opener, trays and tasks
// are fakes. The window event callback is empty, so the App hears of focus changes only when a
// test passes them to front_on_window_event.
class FrontOnX : public ::testing::Test {
 protected:
  FrontOnX() {
    base::set_log_sink([this](std::string_view line) {
      std::lock_guard lock(log_mutex);
      log.emplace_back(line);
    });
    // ASSERT_TRUE cannot be used in a constructor, so a failure leaves `wm` null and the test
    // checks it first.
    auto made = platform::x11_window_manager();
    EXPECT_TRUE(made);
    if (made) wm = std::move(*made);
    app::core::AppParts parts;
    parts.windows = &windows;
    parts.emitter = &emitter;
    parts.opener = &opener;
    parts.trays = &trays;
    parts.tasks = &tasks;
    parts.exit = [](int) {};
    parts.window_table = app::assets::window_table();
    parts.window_manager = wm.get();
    // Queued, so the work waits for a turn of the event loop, which the test gives it through
    // spin_until.
    parts.post_to_ui = [](std::function<void()> work) {
      QMetaObject::invokeMethod(qApp, std::move(work), Qt::QueuedConnection);
    };
    the_app = std::make_unique<app::core::App>(std::move(parts));
  }

  // The order matters: the web views must be gone before the profile they use, and the sink goes
  // last because it captures this fixture and writes to its log.
  ~FrontOnX() override {
    windows.close_all();
    // close_all may leave deletions to the event loop, and none runs here, so they are delivered
    // by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    the_app.reset();
    delete profile;
    base::set_log_sink(nullptr);
  }

  // open: the window of `label`, once the desktop shows it.
  platform::WindowId open(const std::string& label) {
    auto opening = app::core::window_opening_for(
        app::assets::window_table(), label, app::settings::settings_default(), std::nullopt,
        [](std::string_view) -> std::optional<std::string> { return std::nullopt; });
    EXPECT_TRUE(opening);
    EXPECT_TRUE(windows.create(*opening));
    (void)windows.show(label);
    auto id = windows.native_id(label);
    EXPECT_TRUE(id);
    EXPECT_TRUE(spin_until(seconds(20), [&] { return place_in_stack(*id).has_value(); })) << label;
    return id ? *id : 0;
  }

  // The index in the window manager's stacking order, where the test takes a higher index as
  // nearer the front. Empty when the order cannot be read or lacks the window; an empty optional
  // compares below every index, so comparing two places means something only once both windows are
  // listed, which `open` waits for.
  std::optional<std::size_t> place_in_stack(platform::WindowId window) {
    auto order = wm->stacking();
    if (!order) return std::nullopt;
    for (std::size_t i = 0; i < order->size(); ++i) {
      if ((*order)[i] == window) return i;
    }
    return std::nullopt;
  }

  bool logged(const std::string& line) {
    std::lock_guard lock(log_mutex);
    return std::find(log.begin(), log.end(), line) != log.end();
  }

  // `invoker`, `profile` and `pages` stay declared before `windows`, whose initialiser uses them.
  app::ui::UiInvoker invoker{qApp};
  QWebEngineProfile* profile = new QWebEngineProfile();
  BlankPageHost pages{[this] { return profile; }};
  QtWindows windows{invoker, pages, [](const WindowEvent&) {}};
  app::core::testing::FakeEmitter emitter;
  app::core::testing::FakeOpener opener;
  app::core::testing::FakeTrays trays;
  app::core::testing::FakeTasks tasks;
  std::unique_ptr<platform::WindowManager> wm;
  std::unique_ptr<app::core::App> the_app;
  std::mutex log_mutex;
  std::vector<std::string> log;
};

TEST_F(FrontOnX, TheFloatingWindowsGiveWayToTheSettingsWindowAndFloatAgainOverAnotherApplication) {
  ASSERT_TRUE(wm);
  app::core::App& app = *the_app;
  const platform::WindowId typing = open("typing");
  const platform::WindowId settings = open("settings");
  ASSERT_TRUE(
      spin_until(seconds(20), [&] { return wm->window_states(typing).value_or(platform::WindowStates{}).above; }));
  ASSERT_TRUE(spin_until(seconds(20), [&] { return place_in_stack(typing) > place_in_stack(settings); }));

  app::core::front_on_window_event(app, {"settings", WindowEventKind::Focused});
  // Checked without waiting: the line must be logged before front_on_window_event returns, while
  // the restacking below is the window manager's work and is polled for.
  EXPECT_TRUE(logged("front: the floating windows give way to settings"));
  ASSERT_TRUE(spin_until(seconds(20), [&] {
    return place_in_stack(typing) < place_in_stack(settings) &&
           !wm->window_states(typing).value_or(platform::WindowStates{}).above;
  }));

  // `run` stays in scope to the end because destroying a ProgramRun kills its program, and xlogo
  // has to keep the focus.
  auto run = session->launch("xlogo", {});
  ASSERT_TRUE(run) << run.error().message;
  const auto logo = session->wait_for_window("xlogo", seconds(20));
  ASSERT_TRUE(logo);
  ASSERT_TRUE(session->run("xdotool", {"windowactivate", *logo}));
  // The Unfocused event is sent only once the focus is seen to have left the program's own
  // windows.
  ASSERT_TRUE(spin_until(seconds(20), [&] { return app::core::front_kind(app) == app::core::FrontKind::Other; }));
  app::core::front_on_window_event(app, {"settings", WindowEventKind::Unfocused});
  ASSERT_TRUE(spin_until(seconds(20), [&] { return !app.records().front_given_way.load(); }));
  EXPECT_TRUE(logged("front: the floating windows float again (front Other, class XLogo)"));
  EXPECT_TRUE(spin_until(seconds(20), [&] {
    return wm->window_states(typing).value_or(platform::WindowStates{}).above &&
           place_in_stack(typing) > place_in_stack(settings);
  }));
}

}  // namespace
}  // namespace tavro::testing

int main(int argc, char** argv) {
  return tavro::testing::desktop_test_main(argc, argv, tavro::testing::session, {}, [&] {
    // Qt WebEngine has to be set up before the application object exists. Both are made inside
    // this callback, when the private desktop is already up for QApplication to connect to.
    tavro::app::ui::web_engine_prepare();
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
  });
}
