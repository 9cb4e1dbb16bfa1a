// tavro-camera-setup: the camera's registration, run as root through pkexec by the program's set-up
// (camera/source/registration.h). One word: register, unregister or check. It reads no variable and takes no
// path, so that nothing of the calling user's steers what root writes.
#include <string_view>
#include <vector>

#include "camera/source/registration.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> words(argv + 1, argv + argc);
  return tavro::camera::camera_setup_run(words, tavro::camera::CameraSystem{});
}
