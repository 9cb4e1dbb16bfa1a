#include "tests/ui/x_session.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tavro::testing {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kPollStep{50};
// How long a desktop client (the window manager, the tray) may take to come up on a loaded machine.
constexpr milliseconds kClientStart{60'000};

// read_until_eof: everything `fd` gives until it closes or `deadline` passes; nullopt on the deadline.
std::optional<std::string> read_until_eof(int fd, Clock::time_point deadline) {
  std::string out;
  char buffer[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return std::nullopt;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    const ssize_t n = ::read(fd, buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return out;
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

// read_line: the first line `fd` gives before `deadline`.
std::optional<std::string> read_line(int fd, Clock::time_point deadline) {
  std::string out;
  char c = 0;
  while (Clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    if (::read(fd, &c, 1) != 1) return std::nullopt;
    if (c == '\n') return out;
    out += c;
  }
  return std::nullopt;
}

template <class Ready>
bool wait_until(milliseconds timeout, Ready ready) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (ready()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollStep);
  }
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) out.push_back(line);
  }
  return out;
}

}  // namespace

ProgramRun::ProgramRun(base::Child child, std::filesystem::path log) : child_(std::move(child)) {
  base::UniqueFd err = child_.take_stderr();
  reader_ = std::thread([fd = std::move(err), errors = errors_, log = std::move(log)]() mutable {
    std::ofstream copy;
    if (!log.empty()) copy.open(log, std::ios::app);
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(fd.get(), buffer, sizeof(buffer));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      std::lock_guard lock(errors->mutex);
      errors->text.append(buffer, static_cast<std::size_t>(n));
      if (copy) copy.write(buffer, n).flush();
    }
  });
}

ProgramRun::~ProgramRun() {
  child_ = base::Child();  // kills its process group, so the stderr pipe closes
  if (reader_.joinable()) reader_.join();
}

std::string ProgramRun::errors() const {
  std::lock_guard lock(errors_->mutex);
  return errors_->text;
}

bool ProgramRun::wait_for_error_line(const std::string& line, milliseconds timeout) const {
  return wait_until(timeout, [&] {
    for (const auto& l : lines_of(errors())) {
      if (l == line) return true;
    }
    return false;
  });
}

bool ProgramRun::running() {
  auto status = child_.try_wait();
  return status && !status->has_value();
}

std::optional<base::ExitStatus> ProgramRun::wait_exit(milliseconds timeout) {
  auto status = child_.wait_for(timeout);
  if (!status) return std::nullopt;
  return *status;
}

Result<std::unique_ptr<XSession>> XSession::start(bool with_tray, const std::string& screen) {
  std::unique_ptr<XSession> session(new XSession());
  if (session->home().empty()) return fail(ErrorKind::Io, "no temporary home");
  for (const char* folder : {"config", "data", "cache", "runtime"}) {
    std::filesystem::create_directories(session->home() / folder);
  }
  ::chmod(session->runtime_dir().c_str(), 0700);

  // -noreset: an X server resets when its last client leaves, and refuses connections meanwhile. The readiness
  // probes below come and go while a client is still starting: without it, the client's first connection can
  // land in such a reset, and it ends at once.
  base::ChildOptions server;
  server.program = "Xvfb";
  server.args = {"-noreset", "-displayfd", "1", "-screen", "0", screen + "x24", "-nolisten", "tcp"};
  server.stdout_mode = base::Stdio::Pipe;
  server.stderr_mode = base::Stdio::Null;
  auto started = base::start_child(server);
  if (!started) return fail(ErrorKind::Unavailable, "Xvfb could not start: " + started.error().message);
  session->server_ = std::move(*started);
  base::UniqueFd number = session->server_.take_stdout();
  const auto display = read_line(number.get(), Clock::now() + kClientStart);
  if (!display || display->empty()) return fail(ErrorKind::Unavailable, "Xvfb gave no display");
  session->display_ = ":" + *display;

  // A loaded machine (a sanitizer build running every test at once) can take long to bring a client up: each
  // gets a minute. The window manager is up once it has put its check window on the root window.
  base::ChildOptions wm;
  wm.program = "openbox";
  wm.env = session->env();
  wm.stdout_mode = base::Stdio::Null;
  wm.stderr_mode = base::Stdio::Null;
  started = base::start_child(wm);
  if (!started) return fail(ErrorKind::Unavailable, "openbox could not start: " + started.error().message);
  session->window_manager_ = std::move(*started);
  std::optional<base::ExitStatus> wm_ended;
  const bool wm_up = wait_until(kClientStart, [&] {
    auto check = session->run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
    if (check && check->find("window id") != std::string::npos) return true;
    auto ended = session->window_manager_.try_wait();
    if (ended && *ended) wm_ended = *ended;
    return wm_ended.has_value();
  });
  if (wm_ended) return fail(ErrorKind::Unavailable, "openbox ended: " + base::describe_exit(*wm_ended));
  if (!wm_up) return fail(ErrorKind::Unavailable, "openbox did not come up");

  if (!with_tray) return session;
  base::ChildOptions tray;
  tray.program = "trayer";
  tray.args = {"--edge", "bottom", "--align", "right", "--widthtype", "pixel", "--width", "200", "--height", "32"};
  tray.env = session->env();
  tray.stdout_mode = base::Stdio::Null;
  tray.stderr_mode = base::Stdio::Null;
  started = base::start_child(tray);
  if (!started) return fail(ErrorKind::Unavailable, "trayer could not start: " + started.error().message);
  session->tray_ = std::move(*started);
  if (!wait_until(kClientStart, [&] {
        auto tree = session->run("xwininfo", {"-root", "-tree"});
        return tree && tree->find("(\"panel\" \"trayer\")") != std::string::npos;
      })) {
    return fail(ErrorKind::Unavailable, "trayer did not come up");
  }
  return session;
}

XSession::~XSession() {
  // The reverse order of the start: the clients before their server.
  tray_ = base::Child();
  window_manager_ = base::Child();
  server_ = base::Child();
}

void env_apply(const Env& env) {
  for (const auto& [name, value] : env) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
}

Env XSession::env(const Env& extra) const {
  Env env = {
      {"DISPLAY", display_},
      {"HOME", home().string()},
      {"XDG_CONFIG_HOME", config_home().string()},
      {"XDG_DATA_HOME", data_home().string()},
      {"XDG_CACHE_HOME", (home() / "cache").string()},
      {"XDG_RUNTIME_DIR", runtime_dir().string()},
      {"QT_LOGGING_RULES", "qt.webenginecontext.info=false"},
      {"TAVRO_CONFIG", std::nullopt},
      {"WAYLAND_DISPLAY", std::nullopt},
  };
  if (::geteuid() == 0) env["QTWEBENGINE_DISABLE_SANDBOX"] = "1";
  // No session bus: Qt's accessibility bridge would otherwise wait for one to be started on demand, which can
  // block a window's first layout for minutes on a loaded machine.
  env["DBUS_SESSION_BUS_ADDRESS"] = "disabled:";
  // For sanitizer builds: the Chromium inside Qt WebEngine frees some objects through a base type of another
  // size and leaves allocations behind at exit (as do fontconfig and D-Bus). Neither is the program's; its own
  // code is checked for both by the unit tests.
  env["ASAN_OPTIONS"] = "new_delete_type_mismatch=0:detect_leaks=0";
  for (const auto& [name, value] : extra) env[name] = value;
  return env;
}

Result<ProgramRun> XSession::launch(const std::string& program, const std::vector<std::string>& args, const Env& extra,
                                    const std::filesystem::path& log) const {
  base::ChildOptions options;
  options.program = program;
  options.args = args;
  options.env = env(extra);
  options.stdout_mode = base::Stdio::Null;
  options.stderr_mode = base::Stdio::Pipe;
  auto child = base::start_child(options);
  if (!child) return std::unexpected(child.error());
  return ProgramRun(std::move(*child), log);
}

Result<std::string> XSession::run(const std::string& program, const std::vector<std::string>& args,
                                  milliseconds timeout) const {
  base::ChildOptions options;
  options.program = program;
  options.args = args;
  options.env = env();
  options.stdout_mode = base::Stdio::Pipe;
  options.stderr_mode = base::Stdio::Null;
  auto child = base::start_child(options);
  if (!child) return std::unexpected(child.error());
  base::UniqueFd out = child->take_stdout();
  auto text = read_until_eof(out.get(), Clock::now() + timeout);
  if (!text) return fail(ErrorKind::Timeout, program + " did not end");
  auto status = child->wait_for(timeout);
  if (!status || !*status || !(*status)->success()) return fail(ErrorKind::Internal, program + " failed");
  return *text;
}

std::vector<std::string> XSession::windows_named(const std::string& name) const {
  // xdotool matches names without regard to case: "Tavro" would find the tray icon's window "tavro" too.
  auto found = run("xdotool", {"search", "--name", "^" + name + "$"});
  std::vector<std::string> exact;
  for (const auto& id : found ? lines_of(*found) : std::vector<std::string>{}) {
    auto named = run("xdotool", {"getwindowname", id});
    if (named && *named == name + "\n") exact.push_back(id);
  }
  return exact;
}

std::optional<std::string> XSession::wait_for_window(const std::string& name, milliseconds timeout) const {
  std::optional<std::string> window;
  wait_until(timeout, [&] {
    for (const auto& id : windows_named(name)) {
      // Only a mapped window counts: Qt names its windows before it shows them.
      auto info = run("xwininfo", {"-id", id});
      if (info && info->find("Map State: IsViewable") != std::string::npos) {
        window = id;
        return true;
      }
    }
    return false;
  });
  return window;
}

std::optional<std::pair<int, int>> XSession::size_of(const std::string& window) const {
  auto info = run("xwininfo", {"-id", window});
  if (!info) return std::nullopt;
  int width = -1;
  int height = -1;
  for (const auto& line : lines_of(*info)) {
    if (line.find("  Width: ") == 0) width = std::stoi(line.substr(9));
    if (line.find("  Height: ") == 0) height = std::stoi(line.substr(10));
  }
  if (width < 0 || height < 0) return std::nullopt;
  return std::make_pair(width, height);
}

std::optional<std::string> XSession::tray_icon(const std::string& wm_class) const {
  // The tray is trayer's "panel" window; a docked icon is a client window somewhere below it.
  auto tree = run("xwininfo", {"-root", "-tree"});
  if (!tree) return std::nullopt;
  const std::string marker = "(\"" + wm_class + "\" \"" + wm_class + "\")";
  bool in_panel = false;
  std::size_t panel_indent = 0;
  for (const auto& line : lines_of(*tree)) {
    const std::size_t indent = line.find_first_not_of(' ');
    if (line.find("(\"panel\" \"trayer\")") != std::string::npos) {
      in_panel = true;
      panel_indent = indent;
      continue;
    }
    if (in_panel && indent <= panel_indent) in_panel = false;
    if (in_panel && line.find(marker) != std::string::npos) return line.substr(indent, line.find(' ', indent) - indent);
  }
  return std::nullopt;
}

Result<void> XSession::screenshot(const std::string& shot_program, const std::filesystem::path& png) const {
  auto shot = run(shot_program, {png.string()}, std::chrono::seconds(20));
  if (!shot) return std::unexpected(shot.error());
  return {};
}

std::unique_ptr<XSession> desktop_for_tests(bool with_tray) {
  auto started = XSession::start(with_tray);
  if (!started) {
    std::fprintf(stderr, "no private desktop: %s\n", started.error().message.c_str());
    return nullptr;
  }
  env_apply((*started)->env());
  return std::move(*started);
}

}  // namespace tavro::testing
