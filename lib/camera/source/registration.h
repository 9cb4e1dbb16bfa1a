// The camera's registration: on Linux the v4l2loopback module's configuration that gives the system the device
// "Tavro Camera", written as root by the helper `tavro-camera-setup` (app/camera_setup.cpp), which the program
// runs through pkexec. The helper takes one word:
//
//   register    writes kCameraModuleOptions and kCameraModuleLoad (each to a temporary name beside it, then
//               renamed; a file with these bytes is left as it is), then loads the module (unloading it first
//               when it runs without a "Tavro Camera" device) and waits for the device.
//   unregister  removes both files, then unloads the module when all its devices are ours and none is open.
//   check       whether the installed options file holds kCameraModuleOptions byte for byte; needs no rights.
//
// The words are read in any ASCII case with Unicode white space trimmed; anything else exits kSetupInvalidWord.
// The helper reads no variable and takes no path: CameraSystem's fields are for tests.
//
//   return camera_setup_run(words, CameraSystem{});   // the helper's whole main
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/clock.h"

namespace tavro::camera {

// The two files, below the system's root, and their exact bytes.
inline constexpr std::string_view kCameraOptionsPath = "etc/modprobe.d/tavro-camera.conf";
inline constexpr std::string_view kCameraLoadPath = "etc/modules-load.d/tavro-camera.conf";
inline constexpr std::string_view kCameraModuleOptions =
    "options v4l2loopback devices=1 card_label=\"Tavro Camera\" exclusive_caps=1\n";
inline constexpr std::string_view kCameraModuleLoad = "v4l2loopback\n";

// The helper's exit codes.
inline constexpr int kSetupDone = 0;
inline constexpr int kSetupFailed = 1;          // a file could not be written or removed; check: not current
inline constexpr int kSetupForeignOptions = 2;  // another file of modprobe.d configures v4l2loopback
inline constexpr int kSetupNoModule = 3;        // the module is not installed for this kernel
inline constexpr int kSetupUnloadBusy = 4;      // the module runs without our device and cannot be unloaded
inline constexpr int kSetupLoadFailed = 5;
inline constexpr int kSetupNoCamera = 6;      // no device "Tavro Camera" appeared in time
inline constexpr int kSetupInvalidWord = 64;  // the words of the command line

// CameraSystem: the system the steps work on. The helper uses the defaults.
struct CameraSystem {
  std::filesystem::path root = "/";
  std::string release = {};  // the kernel's release; empty: the running kernel's
  std::filesystem::path modprobe = "/sbin/modprobe";
  std::chrono::milliseconds camera_wait{5000};     // for the device to appear after loading
  std::chrono::milliseconds command_limit{20000};  // for one modprobe; a longer one is killed and has failed
  base::Clock* clock = nullptr;                    // none: the system's
};

enum class SetupWord { Register, Unregister, Check };

// camera_setup_word: the word `text` says; none for any other text (invalid UTF-8 counts as empty).
std::optional<SetupWord> camera_setup_word(std::string_view text);

// camera_setup_run: the helper: exactly one word in `args` (the program's name left out), run on `system`.
int camera_setup_run(std::span<const std::string_view> args, const CameraSystem& system);

int camera_register(const CameraSystem& system);
int camera_unregister(const CameraSystem& system);

// camera_registration_current: whether the options file under `root` holds kCameraModuleOptions byte for byte
// (the check's answer, and the program's set-up state).
bool camera_registration_current(const std::filesystem::path& root = "/");

// kernel_release: the running kernel's release ("6.1.0-18-amd64"); empty when it cannot be read.
std::string kernel_release();
// loopback_module_installed: whether the module list of the kernel `release` under `root` names the
// v4l2loopback module (compressed or not). loopback_module_loaded: whether the module runs now.
bool loopback_module_installed(const std::filesystem::path& root, const std::string& release);
bool loopback_module_loaded(const std::filesystem::path& root);
// camera_device_present: whether sysfs under `root` has a video device labelled "Tavro Camera".
bool camera_device_present(const std::filesystem::path& root, const base::Clock& clock = base::system_clock());

}  // namespace tavro::camera
