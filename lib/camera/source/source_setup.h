// What the camera's readers get from the device besides the program's frames: one fixed stream, NV12
// 1280 x 720 at 30 frames a second, the last frame repeated at that rate while the program is late, and the
// no-signal picture once the newest frame is older than kStaleMs. The loopback driver does the serving; these
// are the settings the writer hands it when it attaches (frame_section_open).
//
//   auto writer = camera.attach(node, format, camera_source_reader_setup());
#pragma once

#include <cstdint>

#include "platform/loopback_camera.h"

namespace tavro::camera {

// kReaderFramesPerSecond: the one rate the stream offers.
inline constexpr std::uint32_t kReaderFramesPerSecond = 30;

// camera_source_reader_setup: 30 frames a second, the last frame repeated, and after kStaleMs without a frame
// the no-signal picture (no_signal.h).
platform::ReaderSetup camera_source_reader_setup();

}  // namespace tavro::camera
