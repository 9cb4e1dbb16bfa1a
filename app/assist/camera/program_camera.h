// The virtual camera as the program runs it on Linux: the v4l2loopback device, the V4L2 webcams and the
// worker on the system clock; set up through pkexec and the helper beside the program. Under the test seams,
// TAVRO_TEST_CAMERA and TAVRO_TEST_CAMERA_SETUP point it elsewhere ("assist/camera/seam_camera.h").
//
//   TAVRO_TRY(camera_commands_add(handlers, program_camera_services()));
#pragma once

#include <string>

#include "assist/camera/camera_commands.h"

namespace tavro::app::assist {

// program_camera_services: the system's camera; it lives for the whole run.
CameraServices program_camera_services();
// program_camera_support: the camera's set-up word on this system.
std::string program_camera_support(const core::App& app);

}  // namespace tavro::app::assist
