// XSession: a private desktop for the window tests: an X server (Xvfb on a free display, found with
// -displayfd), the openbox window manager and the trayer system tray, with a private home and XDG folders
// in a temporary folder. Everything it starts ends when it goes.
//
//   auto session = XSession::start();
//   ASSERT_TRUE(session) << session.error().message;
//   ProgramRun tavro = (*session)->launch(TAVRO_PROGRAM, {});           // DISPLAY, HOME and XDG_* set
//   auto found = (*session)->wait_for_window("Tavro 시작하기", std::chrono::seconds(20));
//
// Programs run with the session's environment: DISPLAY, HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME,
// XDG_RUNTIME_DIR (0700), a quiet QT_LOGGING_RULES, ASAN_OPTIONS that leave Qt WebEngine's own faults to it,
// and QTWEBENGINE_DISABLE_SANDBOX=1 only when running as root (Chromium refuses its sandbox to root).
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/child.h"
#include "base/error.h"
#include "base/testing/temp_folder.h"

namespace tavro::testing {

using Env = std::map<std::string, std::optional<std::string>>;

// env_apply: sets each variable of `env` in this process (removes those that are nullopt), as a test program
// that hosts Qt itself does before it makes its application.
void env_apply(const Env& env);

// ProgramRun: a started program with its standard error collected (and copied to a log file when one is
// given). Dropping it kills the program.
class ProgramRun {
 public:
  ProgramRun() = default;
  ProgramRun(base::Child child, std::filesystem::path log);
  ProgramRun(ProgramRun&&) noexcept = default;
  ProgramRun& operator=(ProgramRun&&) noexcept = default;
  ~ProgramRun();

  // errors: what the program wrote to stderr so far.
  std::string errors() const;
  // wait_for_error_line: true once stderr holds `line` as a whole line, false after `timeout`.
  bool wait_for_error_line(const std::string& line, std::chrono::milliseconds timeout) const;
  // running: whether it has not ended.
  bool running();
  // wait_exit: the exit status, or nullopt when it still runs after `timeout`.
  std::optional<base::ExitStatus> wait_exit(std::chrono::milliseconds timeout);
  std::int32_t pid() const { return child_.pid(); }

 private:
  struct Errors {
    mutable std::mutex mutex;
    std::string text;
  };
  base::Child child_;
  std::shared_ptr<Errors> errors_ = std::make_shared<Errors>();
  std::thread reader_;
};

class XSession {
 public:
  // start: the X server with a screen of `screen` pixels ("WIDTHxHEIGHT"), the window manager and (unless
  // `with_tray` is false) the tray, each ready before the next starts. Fails with the step that did not come up.
  [[nodiscard]] static Result<std::unique_ptr<XSession>> start(bool with_tray = true,
                                                               const std::string& screen = "1600x1000");
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  const std::string& display() const { return display_; }
  const std::filesystem::path& home() const { return home_.path(); }
  std::filesystem::path config_home() const { return home() / "config"; }
  std::filesystem::path data_home() const { return home() / "data"; }
  std::filesystem::path runtime_dir() const { return home() / "runtime"; }
  // env: the session's environment, with `extra` on top.
  Env env(const Env& extra = {}) const;

  // launch: starts `program` with `args` in the session; its stderr goes to `log` too when given.
  [[nodiscard]] Result<ProgramRun> launch(const std::string& program, const std::vector<std::string>& args,
                                          const Env& extra = {}, const std::filesystem::path& log = {}) const;
  // run: runs a tool to its end (at most `timeout`) and answers its stdout; fails when it could not run,
  // did not end in time or ended with another code than 0.
  [[nodiscard]] Result<std::string> run(const std::string& program, const std::vector<std::string>& args,
                                        std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

  // windows_named: the ids of the windows whose name is exactly `name`, case included.
  std::vector<std::string> windows_named(const std::string& name) const;
  // wait_for_window: the first window named `name`, once there is one; nullopt after `timeout`.
  std::optional<std::string> wait_for_window(const std::string& name, std::chrono::milliseconds timeout) const;
  // size_of: the window's width and height (xwininfo).
  std::optional<std::pair<int, int>> size_of(const std::string& window) const;
  // tray_icon: the id of a window of class `wm_class` docked in the tray, or nullopt.
  std::optional<std::string> tray_icon(const std::string& wm_class) const;
  // screenshot: saves the screen as PNG with the tool `shot_program`.
  [[nodiscard]] Result<void> screenshot(const std::string& shot_program, const std::filesystem::path& png) const;

 private:
  XSession() = default;

  base::testing::TempFolder home_{"tavro-x"};
  std::string display_;
  base::Child server_;
  base::Child window_manager_;
  base::Child tray_;
};

// desktop_for_tests: for a test program's main, a private desktop whose variables this process takes on, so
// that the Qt application it makes next and the programs it starts show there; none, with the reason on
// standard error, when it does not come up.
std::unique_ptr<XSession> desktop_for_tests(bool with_tray = false);

}  // namespace tavro::testing
