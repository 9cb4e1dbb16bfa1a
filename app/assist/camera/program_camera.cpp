#include "assist/camera/program_camera.h"

#include <memory>

#include "assist/camera/camera_worker_writer.h"
#include "camera/setup/install_state.h"
#include "camera/setup/register.h"
#include "camera/worker.h"
#include "platform/linux/v4l2_loopback.h"
#include "platform/linux/v4l2_webcams.h"

namespace tavro::app::assist {
namespace {

// The devices the worker works with, made once for the run (the worker needs them to outlive it).
struct ProgramCamera {
  std::unique_ptr<platform::LoopbackCamera> loopback = platform::v4l2_loopback_camera();
  std::unique_ptr<platform::Webcams> webcams = platform::v4l2_webcams();
};

ProgramCamera& program_camera() {
  static ProgramCamera camera;
  return camera;
}

}  // namespace

std::string program_camera_support() { return std::string(camera::camera_install_state({})); }

CameraServices program_camera_services() {
  return {
      .support = program_camera_support,
      .set_up =
          [] {
            return camera::camera_set_up_run(camera::camera_source_path("/proc/self/exe"),
                                             {.clock = base::system_clock()});
          },
      .start = [](CameraStart request) -> std::expected<std::shared_ptr<core::CameraWriter>, std::string> {
        ProgramCamera& devices = program_camera();
        auto handle = camera::camera_start({base::system_clock(), *devices.loopback, *devices.webcams},
                                           std::move(request.webcam), request.look, std::move(request.font));
        if (!handle) return std::unexpected(std::move(handle.error()));
        return std::make_shared<CameraWorkerWriter>(std::move(*handle));
      },
  };
}

}  // namespace tavro::app::assist
