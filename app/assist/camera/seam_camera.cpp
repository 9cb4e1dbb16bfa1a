#include "assist/camera/seam_camera.h"

#include <mutex>

#include "fakes/v4l2/folder_kernel.h"
#include "platform/linux/v4l2_loopback.h"
#include "platform/linux/v4l2_webcams.h"

namespace tavro::app::assist {
namespace {

std::optional<std::string> set_value(const base::EnvLookup& env, std::string_view name) {
  // An empty EnvLookup counts as nothing set; calling it would throw.
  if (!env) return std::nullopt;
  auto value = env(name);
  if (!value || value->empty()) return std::nullopt;
  return value;
}

// The stand-in and the devices over it, in the order they are made (and so end in the other).
struct SeamCamera {
  explicit SeamCamera(const std::filesystem::path& folder)
      : kernel(folder, base::system_clock()),
        loopback(platform::v4l2_loopback_camera(kernel.calls(), base::system_clock(), kernel.loopback_paths())),
        webcams(platform::v4l2_webcams(kernel.calls(), kernel.loopback_paths().nodes)) {}

  fakes::FolderKernel kernel;
  std::unique_ptr<platform::LoopbackCamera> loopback;
  std::unique_ptr<platform::Webcams> webcams;
};

}  // namespace

std::optional<SeamDevices> seam_camera(const base::EnvLookup& env) {
  const std::optional<std::string> folder = set_value(env, "TAVRO_TEST_CAMERA");
  if (!folder) return std::nullopt;
  static std::once_flag made;
  static std::unique_ptr<SeamCamera> camera;
  // The first folder holds for the whole run: a later call naming another one still gets the
  // devices of the first. Callers arriving together wait here until it is made.
  std::call_once(made, [&] { camera = std::make_unique<SeamCamera>(*folder); });
  camera->kernel.refresh();
  return SeamDevices{*camera->loopback, *camera->webcams, camera->kernel.root()};
}

std::optional<std::string> seam_camera_setup(const base::EnvLookup& env) {
  return set_value(env, "TAVRO_TEST_CAMERA_SETUP");
}

}  // namespace tavro::app::assist
