// The camera of a program that a test drives (built only with the test seams): TAVRO_TEST_CAMERA names a folder
// whose kernel stand-in ("fakes/v4l2/folder_kernel.h") replaces the V4L2 devices, and whose root/ stands for "/"
// in the set-up state; TAVRO_TEST_CAMERA_SETUP names the program run in pkexec's place. Neither is read unless
// set and not empty.
//
//   if (SeamCamera* seam = seam_camera(app.env())) camera = seam->devices();
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "base/files.h"
#include "platform/loopback_camera.h"
#include "platform/webcams.h"

namespace tavro::app::assist {

// SeamDevices: the stand-in's devices, as the worker works with them; they live for the whole run.
struct SeamDevices {
  platform::LoopbackCamera& loopback;
  platform::Webcams& webcams;
  std::filesystem::path root;  // stands for "/"
};

// seam_camera: the stand-in of the folder TAVRO_TEST_CAMERA names, made at the first call and kept for the run
// (its devices.json read again at every call); none when the variable is unset or empty.
std::optional<SeamDevices> seam_camera(const base::EnvLookup& env);

// seam_camera_setup: the value of TAVRO_TEST_CAMERA_SETUP when it is set and not empty.
std::optional<std::string> seam_camera_setup(const base::EnvLookup& env);

}  // namespace tavro::app::assist
