// The camera source: what applications that pick "Tavro Camera" are served from while it lives. Live, it holds
// the attached writer of the camera's loopback device (frame_channel.h), set up for the readers
// (source_setup.h); shut down, for good, it holds nothing and refuses every call with kSourceShutDown. It shuts
// itself down when a write finds the device gone. A new source is started for each activation after that
// (source_slot.h).
//
// The driver keeps no second writer out: a device already offering our format is written on; one offering
// another format is refused with kOtherLayout.
//
//   auto source = camera_source_start(camera);           // "open Tavro Camera: no such device", ...
//   if (source) camera_source_write(**source, *frame);   // kDeviceGone: the source is shut down now
//   camera_source_shutdown(**source);
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "base/clock.h"
#include "base/error.h"
#include "camera/frame_channel.h"
#include "camera/frame_layout.h"
#include "platform/loopback_camera.h"

namespace tavro::camera {

inline constexpr std::string_view kSourceShutDown = "the camera source is shut down";

// CameraSource: thread-safe; shared by whoever the slot handed it to.
class CameraSource {
 public:
  explicit CameraSource(FrameSection section) : section_(std::move(section)) {}
  CameraSource(const CameraSource&) = delete;
  CameraSource& operator=(const CameraSource&) = delete;

 private:
  friend bool camera_source_live(const CameraSource& source);
  friend Result<void> camera_source_shutdown(CameraSource& source);
  friend Result<void> camera_source_write(CameraSource& source, const Nv12Frame& frame);
  friend Result<bool> camera_source_watched(CameraSource& source, const base::Clock& clock);

  mutable std::mutex mutex_;
  std::optional<FrameSection> section_;  // none: shut down
};

// camera_source_start: a live source on the loopback device labelled `label`; frame_section_open's failures.
[[nodiscard]] Result<std::shared_ptr<CameraSource>> camera_source_start(platform::LoopbackCamera& camera,
                                                                        std::string_view label = kCameraLabel);

// camera_source_live: false once the source is shut down.
bool camera_source_live(const CameraSource& source);

// camera_source_shutdown: detaches from the device; kSourceShutDown (kind Unavailable) when it already was.
Result<void> camera_source_shutdown(CameraSource& source);

// camera_source_write: hands one frame to the readers (frame_publish). A device that has gone shuts the source
// down and fails with kDeviceGone; a shut-down source fails with kSourceShutDown.
[[nodiscard]] Result<void> camera_source_write(CameraSource& source, const Nv12Frame& frame);

// camera_source_watched: looks for readers (frame_reader_look) and tells whether one is present now
// (frame_reader_present); kSourceShutDown once shut down.
[[nodiscard]] Result<bool> camera_source_watched(CameraSource& source, const base::Clock& clock);

}  // namespace tavro::camera
