// The frame channel: the one road by which the program hands finished camera pictures to the applications that
// show the camera "Tavro Camera". The channel is the loopback device itself (platform/loopback_camera.h), with
// the program as its one writer; the device hands its readers whole frames, so no header, sequence or lock is
// needed. What travels back is the reader signal: how many read now, where the driver tells.
//
// Who may write is decided by the device's own permissions (the system gives them to the user at the seat): the
// program adds no access of its own.
//
//   auto section = frame_section_open(camera, kCameraLabel);   // attached, the plain picture written first
//   if (!section) return log(section.error().message);         // "open Tavro Camera: no such device", ...
//   frame_reader_look(*section, clock);                        // each frame: the readers, noted when there
//   if (!frame_reader_present(section->reader_seen, clock.now())) frame_section_close(std::move(*section));
//   else if (auto sent = frame_publish(*section, *frame); !sent) ...   // "the camera device is gone"
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/error.h"
#include "camera/frame_layout.h"
#include "platform/loopback_camera.h"

namespace tavro::camera {

// The channel's failure texts.
inline constexpr std::string_view kOtherLayout = "the camera's frame section has another layout";
inline constexpr std::string_view kMapFailed = "map the frame section";
inline constexpr std::string_view kDeviceGone = "the camera device is gone";

// FrameSection: the attached writer of the camera's node. One thread at a time.
struct FrameSection {
  std::string node;                                  // the device path
  std::unique_ptr<platform::LoopbackWriter> writer;  // detaches when dropped
  std::optional<base::SteadyTime> reader_seen;       // the instant a reader was last seen; none: never
};

// frame_section_open: finds the node named `label`, attaches an NV12 1280 x 720 writer at 1280 bytes a line with
// the readers' set-up of camera_source_reader_setup (source/source_setup.h), and
// writes the plain picture (the same bytes as a reader's no-signal picture) so that the device offers the
// camera. Fails with "open " + the node (the label when there is none) + ": " + the system's text; with
// kOtherLayout when the device keeps another format (nothing is written); with kMapFailed when the first frame
// cannot be written (the writer is detached again).
[[nodiscard]] Result<FrameSection> frame_section_open(platform::LoopbackCamera& camera,
                                                      std::string_view label = kCameraLabel);

// frame_section_close: detaches; failures are ignored.
void frame_section_close(FrameSection&& section);

// frame_publish: hands one whole frame to the readers. A device that has gone fails with kDeviceGone (kind
// NotFound), any other failure with "write the camera frame: " + the system's text (kind Io).
[[nodiscard]] Result<void> frame_publish(FrameSection& section, const Nv12Frame& frame);

// frame_reader_look: asks the device for its readers and notes `clock`'s now as the instant one was last seen
// when there is one, or when the driver does not tell (then the writer cannot know, and keeps the camera alive).
void frame_reader_look(FrameSection& section, const base::Clock& clock);

// frame_reader_present: whether a reader last seen at `seen` is still there at `now`: never when none was
// seen; when it was seen at most kReaderGoneMs ago, or at an instant ahead of `now`.
bool frame_reader_present(std::optional<base::SteadyTime> seen, base::SteadyTime now);

}  // namespace tavro::camera
