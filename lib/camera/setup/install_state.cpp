/*
 * Boils the module, the options file, the device and the helper down to one state word. Each check
 * returns as soon as it decides, so their order settles which word wins when several would fit.
 * Nothing is cached: every call reads the file tree again.
 */
#include "camera/setup/install_state.h"

#include <system_error>

#include "base/files.h"
#include "camera/source/registration.h"

namespace tavro::camera {
namespace {

namespace fs = std::filesystem;

// The error_code overload keeps a missing or unreadable path from throwing; it simply counts as
// not regular. Links are followed.
bool regular_file(const fs::path& file) {
  std::error_code error;
  return fs::is_regular_file(fs::status(file, error));
}

}  // namespace

std::optional<fs::path> camera_source_path(const fs::path& program) {
  std::error_code error;
  const fs::path resolved = fs::canonical(program, error);
  if (error) return std::nullopt;
  fs::path helper = resolved.parent_path() / kCameraHelper;
  return regular_file(helper) ? std::optional(std::move(helper)) : std::nullopt;
}

std::optional<fs::path> camera_registered_path(const fs::path& root) {
  fs::path options = root / kCameraOptionsPath;
  if (!regular_file(options)) return std::nullopt;
  std::error_code error;
  const auto size = fs::file_size(options, error);
  if (error || size > kOptionsReadLimit) return std::nullopt;
  return options;
}

std::string_view camera_install_state(const CameraSetupPaths& paths) {
  const std::string release = paths.release.empty() ? kernel_release() : paths.release;
  if (!loopback_module_loaded(paths.root) && !loopback_module_installed(paths.root, release)) return kSetupUnsupported;
  if (const auto options = camera_registered_path(paths.root)) {
    // A failed read falls through to the device check, as if no options file were there.
    const auto bytes = base::read_file(*options, kOptionsReadLimit);
    if (bytes && *bytes != kCameraModuleOptions) return kSetupOutdated;  // one that cannot be read: none
  }
  if (camera_device_present(paths.root)) return kSetupReady;
  return camera_source_path(paths.program) ? kSetupNotSetUp : kSetupMissing;
}

}  // namespace tavro::camera
