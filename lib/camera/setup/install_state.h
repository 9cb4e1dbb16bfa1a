// Whether the virtual camera can be used on this system, told in one word, from file reads only (so it may be
// asked often): the v4l2loopback module, the camera's registration (the module's options file that the helper
// tavro-camera-setup writes) and the device "Tavro Camera".
//
//   CameraSetupPaths paths{.program = "/proc/self/exe"};
//   std::string_view word = camera_install_state(paths);   // "ready", "not-set-up", ...
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavro::camera {

// The set-up words; "old-windows" is never given on Linux.
inline constexpr std::string_view kSetupReady = "ready";
inline constexpr std::string_view kSetupUnsupported = "unsupported";
inline constexpr std::string_view kSetupNotSetUp = "not-set-up";
inline constexpr std::string_view kSetupOutdated = "outdated";
inline constexpr std::string_view kSetupMissing = "missing";

// kCameraHelper: the helper's file name, beside the program.
inline constexpr std::string_view kCameraHelper = "tavro-camera-setup";
// kOptionsReadLimit: an options file larger than this counts as not registered.
inline constexpr std::size_t kOptionsReadLimit = 4096;

// CameraSetupPaths: where the facts are read; tests point them at trees of their own.
struct CameraSetupPaths {
  std::filesystem::path root = "/";                  // the system's root
  std::filesystem::path program = "/proc/self/exe";  // the running program (a link to it is followed)
  std::string release = {};                          // the kernel's release; empty: the running kernel's
};

// camera_source_path: the helper beside the program, when it is a regular file; none otherwise or when the
// program's path cannot be read.
std::optional<std::filesystem::path> camera_source_path(const std::filesystem::path& program);

// camera_registered_path: the options file under `root`, when it is a regular file of at most
// kOptionsReadLimit bytes.
std::optional<std::filesystem::path> camera_registered_path(const std::filesystem::path& root);

// camera_install_state: in this order: "unsupported" when the module is neither loaded nor installed for the
// kernel; "outdated" when the options file differs from kCameraModuleOptions; "ready" when a device labelled
// "Tavro Camera" exists; "missing" without the helper; else "not-set-up".
std::string_view camera_install_state(const CameraSetupPaths& paths);

}  // namespace tavro::camera
