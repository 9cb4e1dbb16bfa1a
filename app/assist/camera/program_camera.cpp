/*
 * Binds the camera commands to the running system: the set-up word, the set-up run and the start
 * of a worker. Each takes its devices, paths or helper from a small function that asks the test
 * seam first, where that is built in, and otherwise falls back to the real system. A started
 * worker's handle ends up in a CameraWorkerWriter, which the caller then owns.
 */
#include "assist/camera/program_camera.h"

#include <memory>

#include "assist/camera/camera_worker_writer.h"
#include "camera/setup/install_state.h"
#include "camera/setup/register.h"
#include "camera/worker.h"
#include "core/app.h"
#include "platform/linux/v4l2_loopback.h"
#include "platform/linux/v4l2_webcams.h"
#ifdef TAVRO_TEST_SEAMS
#include "assist/camera/seam_camera.h"
#endif

namespace tavro::app::assist {
namespace {

// The devices the worker works with, made once for the run (the worker needs them to outlive it).
struct ProgramCamera {
  std::unique_ptr<platform::LoopbackCamera> loopback = platform::v4l2_loopback_camera();
  std::unique_ptr<platform::Webcams> webcams = platform::v4l2_webcams();
};

// CameraDevices: the devices one start works with.
struct CameraDevices {
  platform::LoopbackCamera& loopback;
  platform::Webcams& webcams;
};

CameraDevices camera_devices([[maybe_unused]] const core::App& app) {
#ifdef TAVRO_TEST_SEAMS
  // The returned references outlive the local seam, since they refer to devices kept for the whole
  // run.
  if (auto seam = seam_camera(app.env())) return {seam->loopback, seam->webcams};
#endif
  // Made by the first call that gets this far, and only once even if two starts race; a call
  // answered by the seam never opens the way to the real devices.
  static ProgramCamera camera;
  return {*camera.loopback, *camera.webcams};
}

camera::CameraSetupPaths setup_paths([[maybe_unused]] const core::App& app) {
#ifdef TAVRO_TEST_SEAMS
  // Only root is replaced; the other paths, program among them, keep their defaults.
  if (auto seam = seam_camera(app.env())) return {.root = seam->root};
#endif
  return {};
}

camera::HelperRunner helper_runner([[maybe_unused]] const core::App& app) {
  camera::HelperRunner runner{.clock = base::system_clock()};
#ifdef TAVRO_TEST_SEAMS
  // Swaps the program that is run and leaves the clock as it is; with the variable unset or empty,
  // the runner's own pkexec stays.
  if (auto pkexec = seam_camera_setup(app.env())) runner.pkexec = std::move(*pkexec);
#endif
  return runner;
}

}  // namespace

std::string program_camera_support(const core::App& app) {
  return std::string(camera::camera_install_state(setup_paths(app)));
}

CameraServices program_camera_services() {
  return {
      .support = program_camera_support,
      .set_up =
          [](const core::App& app) {
            return camera::camera_set_up_run(camera::camera_source_path(setup_paths(app).program), helper_runner(app));
          },
      .start = [](const core::App& app,
                  CameraStart request) -> std::expected<std::shared_ptr<CameraWriter>, std::string> {
        CameraDevices devices = camera_devices(app);
        auto handle = camera::camera_start({base::system_clock(), devices.loopback, devices.webcams},
                                           std::move(request.webcam), request.look, std::move(request.font));
        // The worker's error text is handed on unchanged, as the reason the camera did not start.
        if (!handle) return std::unexpected(std::move(handle.error()));
        return std::make_shared<CameraWorkerWriter>(std::move(*handle));
      },
  };
}

}  // namespace tavro::app::assist
