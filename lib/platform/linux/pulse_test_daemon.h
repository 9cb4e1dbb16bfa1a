// For tests only: a private PulseAudio daemon with null sinks, started in its own folder and stopped when the
// PulseTestDaemon goes (also when the test fails). Tests running at the same time each get their own daemon.
//
//   auto daemon = tavro::platform::PulseTestDaemon::start({{.name = "speakers", .description = "Speakers"}});
//   if (!daemon) GTEST_SKIP() << daemon.error().message;        // only when there is no pulseaudio program
//   auto audio = tavro::platform::pulse_audio_system({.server = daemon->server()});
//   auto player = daemon->play_tone("speakers", 1000, 3);       // a sox tone played with paplay
//
// Header-only so that every test program can use it without a library of its own.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "base/child.h"
#include "base/error.h"

namespace tavro::platform {

// tone_power: the power of the frequency `hz` in mono samples at `rate` (Goertzel), to tell which tone was heard.
inline double tone_power(const std::vector<float>& samples, double hz, double rate) {
  const double w = 2 * std::numbers::pi * hz / rate;
  double s1 = 0, s2 = 0;
  for (float v : samples) {
    const double s0 = v + 2 * std::cos(w) * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
}

class PulseTestDaemon {
 public:
  // How long a started daemon may take to answer: far beyond what a busy machine needs.
  static constexpr std::chrono::seconds kAnswerLimit{30};

  struct Sink {
    std::string name;         // the sink's id; its monitor is "<name>.monitor"
    std::string description;  // the name users see (no spaces: it goes into the module's arguments as is)
    std::string format = "s16le";
    std::uint32_t rate = 44100;
    std::uint16_t channels = 2;
    std::string form_factor;  // its "device.form_factor" ("headphone", "speaker", ...); empty: none
  };

  // find_program: the full path of a program on PATH, or nullopt.
  static std::optional<std::filesystem::path> find_program(const std::string& name) {
    const char* path = ::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/local/bin:/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
      if (dir.empty()) continue;
      std::filesystem::path candidate = std::filesystem::path(dir) / name;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
  }

  // missing_programs: empty when the pulseaudio, pactl, paplay and sox programs are all there; else which are
  // not.
  static std::string missing_programs() {
    std::string missing;
    for (const char* program : {"pulseaudio", "pactl", "paplay", "sox"}) {
      if (!find_program(program)) missing += std::string(missing.empty() ? "" : ", ") + program;
    }
    return missing;
  }

  // start: a daemon with the native protocol on a socket in a fresh private folder and these null sinks.
  // Fails with NotFound "no <program> program" when a program is missing, else with what went wrong.
  [[nodiscard]] static Result<PulseTestDaemon> start(const std::vector<Sink>& sinks) {
    if (auto missing = missing_programs(); !missing.empty()) {
      return fail(ErrorKind::NotFound, "no " + missing + " program on PATH");
    }
    PulseTestDaemon daemon;
    std::string pattern = (std::filesystem::temp_directory_path() / "tavro-pulse-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return fail(ErrorKind::Io, "no private folder for the daemon");
    daemon.folder_ = pattern;
    ::chmod(daemon.folder_.c_str(), 0700);
    std::ofstream script(daemon.folder_ / "daemon.pa");
    script << "load-module module-native-protocol-unix auth-anonymous=1 socket=" << (daemon.folder_ / "native").string()
           << "\n";
    for (const auto& sink : sinks) {
      script << "load-module module-null-sink sink_name=" << sink.name << " format=" << sink.format
             << " rate=" << sink.rate << " channels=" << sink.channels
             << " sink_properties=\"device.description=" << sink.description;
      if (!sink.form_factor.empty()) script << " device.form_factor=" << sink.form_factor;
      script << "\"\n";
    }
    script.close();
    auto started =
        daemon.run("pulseaudio", {"-n", "-F", (daemon.folder_ / "daemon.pa").string(), "--exit-idle-time=-1",
                                  "--daemonize=yes", "--log-target=file:" + (daemon.folder_ / "log").string()});
    if (!started) return std::unexpected(started.error());
    daemon.running_ = true;
    // The parent returns once the daemon is up; it answers on its socket soon after, or on a busy machine
    // much later.
    const auto give_up = std::chrono::steady_clock::now() + kAnswerLimit;
    while (!daemon.pactl({"info"})) {
      if (std::chrono::steady_clock::now() >= give_up)
        return fail(ErrorKind::Unavailable, "the daemon does not answer on its socket");
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return daemon;
  }

  PulseTestDaemon(PulseTestDaemon&& other) noexcept
      : folder_(std::exchange(other.folder_, {})), running_(std::exchange(other.running_, false)) {}
  PulseTestDaemon& operator=(PulseTestDaemon&&) = delete;
  PulseTestDaemon(const PulseTestDaemon&) = delete;
  PulseTestDaemon& operator=(const PulseTestDaemon&) = delete;

  ~PulseTestDaemon() {
    if (running_) stop();
    if (!folder_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(folder_, ignored);
    }
  }

  const std::filesystem::path& folder() const { return folder_; }
  std::string server() const { return "unix:" + (folder_ / "native").string(); }

  // pactl: runs pactl with these arguments against the daemon; fails when it does not succeed.
  [[nodiscard]] Result<void> pactl(std::vector<std::string> args) const {
    args.insert(args.begin(), "--server=" + server());
    return run("pactl", args);
  }

  // unload_sink: removes the sink at `position` in the list given to start (each sink is a module of its own,
  // loaded after the protocol's), as unplugging a device does.
  [[nodiscard]] Result<void> unload_sink(std::size_t position) const {
    return pactl({"unload-module", std::to_string(position + 1)});
  }

  // play_tone: plays a sine tone of `hz` for `seconds` (48 kHz stereo) into the sink with `program` (paplay,
  // or a copy of it under another name); the Child ends when the tone has played (drop it to stop early).
  [[nodiscard]] Result<base::Child> play_tone(const std::string& sink, int hz, int seconds,
                                              const std::string& program = "paplay") const {
    // Made once per tone: rewriting the file would cut it short under a player still reading it.
    const std::string stem = "tone-" + std::to_string(hz) + "-" + std::to_string(seconds);
    auto wav = folder_ / (stem + ".wav");
    if (!std::filesystem::exists(wav)) {
      auto part = folder_ / (stem + ".part.wav");
      auto made = run("sox", {"-n", "-r", "48000", "-c", "2", "-b", "16", part.string(), "synth",
                              std::to_string(seconds), "sine", std::to_string(hz), "vol", "0.5"});
      if (!made) return std::unexpected(made.error());
      std::error_code error;
      std::filesystem::rename(part, wav, error);
      if (error) return fail(ErrorKind::Io, "the tone could not be stored");
    }
    return base::start_child(
        options(program, {"--server=" + server(), "--device=" + sink, "--latency-msec=20", wav.string()}));
  }

  // stop: asks the daemon to end and waits until it has (its pid file names it).
  void stop() {
    running_ = false;
    std::optional<int> pid = daemon_pid();
    (void)run("pulseaudio", {"--kill"});  // a refused kill is made good by SIGKILL below
    if (!pid) return;
    for (int i = 0; i < 300 && alive(*pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (alive(*pid)) ::kill(*pid, SIGKILL);
  }

 private:
  PulseTestDaemon() = default;

  // alive: the process runs; one that has ended but waits to be reaped (by whoever adopted it) does not.
  static bool alive(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
  }

  std::optional<int> daemon_pid() const {
    std::ifstream file(folder_ / "pulse" / "pid");
    int pid = 0;
    if (file >> pid && pid > 0) return pid;
    return std::nullopt;
  }

  base::ChildOptions options(const std::string& program, std::vector<std::string> args) const {
    base::ChildOptions o;
    o.program = program;
    o.args = std::move(args);
    o.env = {{"XDG_RUNTIME_DIR", folder_.string()},
             {"HOME", folder_.string()},
             {"XDG_CONFIG_HOME", (folder_ / "config").string()},
             {"PULSE_SERVER", std::nullopt},
             {"PULSE_RUNTIME_PATH", std::nullopt}};
    o.stdout_mode = base::Stdio::Null;
    o.stderr_mode = base::Stdio::Null;
    return o;
  }

  [[nodiscard]] Result<void> run(const std::string& program, std::vector<std::string> args) const {
    auto child = TAVRO_TRY(base::start_child(options(program, std::move(args))));
    auto status = TAVRO_TRY(child.wait_for(std::chrono::seconds(20)));
    if (!status) return fail(ErrorKind::Timeout, program + " did not finish");
    if (!status->success()) return fail(ErrorKind::Unavailable, program + " failed: " + base::describe_exit(*status));
    return {};
  }

  std::filesystem::path folder_;
  bool running_ = false;
};

}  // namespace tavro::platform
