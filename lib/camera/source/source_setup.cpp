/*
 * Builds the reader settings on each call: the no-signal frame is drawn on the heap, then copied
 * into a byte vector that the returned value owns.
 */
#include "camera/source/source_setup.h"

#include <memory>

#include "camera/source/no_signal.h"

namespace tavro::camera {

platform::ReaderSetup camera_source_reader_setup() {
  const auto picture = std::make_unique<Nv12Frame>();
  fill_no_signal_frame(*picture);
  return platform::ReaderSetup{
      .frames_per_second = kReaderFramesPerSecond,
      .repeat_last_frame = true,
      .stale_ms = static_cast<std::uint32_t>(kStaleMs),
      .stale_picture = std::vector<std::uint8_t>(picture->begin(), picture->end()),
  };
}

}  // namespace tavro::camera
