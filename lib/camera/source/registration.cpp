#include "camera/source/registration.h"

#include <sys/utsname.h>

#include <sstream>
#include <system_error>
#include <vector>

#include "base/child.h"
#include "base/files.h"
#include "base/text.h"
#include "base/unicode.h"
#include "camera/frame_layout.h"
#include "platform/linux/v4l2_loopback.h"

namespace tavro::camera {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr fs::perms kSystemFile =
    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;

// The files read here are small; a module list of a few megabytes is the largest.
constexpr std::size_t kReadLimit = 64 << 20;

std::optional<std::string> read_whole(const fs::path& file) {
  auto bytes = base::read_file(file, kReadLimit);
  return bytes ? std::optional(std::move(*bytes)) : std::nullopt;
}

// Whether `file` is a regular file (not a link, not a folder) holding exactly `bytes`.
bool holds_exactly(const fs::path& file, std::string_view bytes) {
  std::error_code error;
  if (!fs::is_regular_file(fs::symlink_status(file, error))) return false;
  const auto content = read_whole(file);
  return content && *content == bytes;
}

// Writes `bytes` to `file` unless it already holds them: through a temporary name and a rename, so that an
// interrupted write never leaves half a file, and a link in its place is replaced, not followed.
bool put_file(const fs::path& file, std::string_view bytes) {
  if (holds_exactly(file, bytes)) return true;
  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  return base::write_file_atomic(file, bytes, kSystemFile).has_value();
}

bool remove_file(const fs::path& file) {
  std::error_code error;
  fs::remove(file, error);  // missing is fine; a folder that is not empty fails
  return !error;
}

// Whether a file of modprobe.d other than ours sets options for v4l2loopback.
bool foreign_options(const fs::path& root) {
  const fs::path ours = root / kCameraOptionsPath;
  std::error_code error;
  for (fs::directory_iterator it(ours.parent_path(), error), end; !error && it != end; it.increment(error)) {
    if (it->path().filename() == ours.filename() || it->path().extension() != ".conf") continue;
    const auto text = read_whole(it->path());
    if (!text) continue;
    std::istringstream lines(*text);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      std::string command, module;
      words >> command >> module;
      if (command == "options" && module == "v4l2loopback") return true;
    }
  }
  return false;
}

bool camera_present(const CameraSystem& system, base::Clock& clock) {
  return camera_device_present(system.root, clock);
}

// Whether every loopback device is ours and none is open (the module's count of users is 0).
bool only_ours_and_idle(const fs::path& root) {
  std::error_code error;
  for (fs::directory_iterator it(root / "sys/devices/virtual/video4linux", error), end; !error && it != end;
       it.increment(error)) {
    const auto name = read_whole(it->path() / "name");
    if (!name || base::trim(*name) != kCameraLabel) return false;
  }
  const auto users = read_whole(root / "sys/module/v4l2loopback/refcnt");
  return users && base::trim(*users) == "0";
}

// Runs modprobe with `args`, its output thrown away; true when it ends in time with success.
bool modprobe(const CameraSystem& system, std::vector<std::string> args) {
  base::ChildOptions options;
  options.program = system.modprobe.string();
  options.args = std::move(args);
  options.stdout_mode = base::Stdio::Null;
  options.stderr_mode = base::Stdio::Null;
  auto child = base::start_child(options);
  if (!child) return false;
  auto status = child->wait_for(system.command_limit);
  if (!status || !*status) {
    (void)child->kill();  // hung: killed, and it has failed
    return false;
  }
  return (*status)->success();
}

}  // namespace

std::string kernel_release() {
  utsname name{};
  return ::uname(&name) == 0 ? std::string(name.release) : std::string();
}

// Whether the module list of the kernel `release` names the v4l2loopback module (compressed or not).
bool loopback_module_installed(const fs::path& root, const std::string& release) {
  if (release.empty() || release.find('/') != std::string::npos) return false;
  const auto text = read_whole(root / "lib/modules" / release / "modules.dep");
  if (!text) return false;
  std::istringstream lines(*text);
  for (std::string line; std::getline(lines, line);) {
    const std::string module = line.substr(0, line.find(':'));
    if (fs::path(module).filename().string().starts_with("v4l2loopback.ko")) return true;
  }
  return false;
}

bool camera_device_present(const fs::path& root, const base::Clock& clock) {
  // Only the names in sysfs are read: no device is opened.
  auto camera =
      platform::v4l2_loopback_camera(platform::system_v4l2_calls(), clock, {.devices = root / "sys/class/video4linux"});
  return camera->find(kCameraLabel).has_value();
}

bool loopback_module_loaded(const fs::path& root) {
  std::error_code error;
  return fs::is_directory(root / "sys/module/v4l2loopback", error);
}

std::optional<SetupWord> camera_setup_word(std::string_view text) {
  if (!base::is_valid_utf8(text)) text = {};
  const std::string_view word = base::trim_white_space(text);
  if (base::iequals_ascii(word, "register")) return SetupWord::Register;
  if (base::iequals_ascii(word, "unregister")) return SetupWord::Unregister;
  if (base::iequals_ascii(word, "check")) return SetupWord::Check;
  return std::nullopt;
}

int camera_setup_run(std::span<const std::string_view> args, const CameraSystem& system) {
  if (args.size() != 1) return kSetupInvalidWord;
  const auto word = camera_setup_word(args[0]);
  if (!word) return kSetupInvalidWord;
  switch (*word) {
    case SetupWord::Register: return camera_register(system);
    case SetupWord::Unregister: return camera_unregister(system);
    case SetupWord::Check: return camera_registration_current(system.root) ? kSetupDone : kSetupFailed;
  }
  return kSetupInvalidWord;
}

int camera_register(const CameraSystem& system) {
  base::Clock& clock = system.clock ? *system.clock : base::system_clock();
  if (foreign_options(system.root)) return kSetupForeignOptions;
  if (!loopback_module_installed(system.root, system.release.empty() ? kernel_release() : system.release)) {
    return kSetupNoModule;
  }
  if (!put_file(system.root / kCameraOptionsPath, kCameraModuleOptions) ||
      !put_file(system.root / kCameraLoadPath, kCameraModuleLoad)) {
    return kSetupFailed;
  }
  // A module loaded before our options were written has other devices: it must go for ours to come.
  if (loopback_module_loaded(system.root) && !camera_present(system, clock)) {
    if (!modprobe(system, {"-r", "v4l2loopback"})) return kSetupUnloadBusy;
  }
  if (!modprobe(system, {"v4l2loopback"})) return kSetupLoadFailed;
  const base::SteadyTime deadline = base::deadline_after(clock.now(), system.camera_wait);
  while (!camera_present(system, clock)) {
    if (clock.now() >= deadline) return kSetupNoCamera;
    clock.sleep_until(std::min(deadline, clock.now() + 100ms));
  }
  return kSetupDone;
}

int camera_unregister(const CameraSystem& system) {
  const bool options_removed = remove_file(system.root / kCameraOptionsPath);
  const bool load_removed = remove_file(system.root / kCameraLoadPath);
  if (loopback_module_loaded(system.root) && only_ours_and_idle(system.root)) {
    (void)modprobe(system, {"-r", "v4l2loopback"});  // a failure leaves the device until the next boot
  }
  return options_removed && load_removed ? kSetupDone : kSetupFailed;
}

bool camera_registration_current(const fs::path& root) {
  return holds_exactly(root / kCameraOptionsPath, kCameraModuleOptions);
}

}  // namespace tavro::camera
