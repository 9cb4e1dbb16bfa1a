// The frame loop: 30 times a second while an application watches the camera, the webcam picture (or the plain
// frame) with the current caption across its lower third, published to the camera device. While nobody
// watches it writes nothing (readers see the device's no-signal picture) and the webcam is off.
//
// The camera source stays live for the whole run, because the device offers the camera to applications only
// while a writer is attached; when the device goes, the source shuts down and the slot is activated again at
// most every 500 ms.
//
//   FrameLoop loop{.clock = clock, .stop = shared.stop, .caption = shared.caption, .snapshot = shared.snapshot,
//                  .sources = slot, .webcams = webcams, .source = *slot.activate(), .paint = paint};
//   camera_frame_loop(loop);   // until the stop flag is raised; the source still live in the slot
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/error.h"
#include "base/stop_flag.h"
#include "camera/compose.h"
#include "camera/frame_channel.h"
#include "camera/source/source_slot.h"
#include "camera/webcam_capture.h"
#include "platform/loopback_camera.h"
#include "platform/webcams.h"

namespace tavro::camera {

// The loop's times: a frame every 33,333,333 ns, a 250 ms turn while idle, re-attaching at most every 500 ms,
// a caption shown while under 7 s old (whole seconds at most 6).
inline constexpr base::Duration kFramePeriod = std::chrono::nanoseconds(33'333'333);
inline constexpr base::Duration kIdleTurn = std::chrono::milliseconds(250);
inline constexpr base::Duration kAttachGate = std::chrono::milliseconds(500);
inline constexpr std::int64_t kCaptionSeconds = 6;
// The overlay's place on the picture.
inline constexpr std::uint32_t kOverlayTop = 480;

// CaptionSlot: the caption the application wants shown, set by any thread, read by the loop once a turn.
struct CaptionSlot {
  std::mutex mutex;
  std::string text;                        // normalised; empty when cleared
  std::optional<base::SteadyTime> set_at;  // when the text was set; none when cleared
};

// caption_slot_set: `text` with its white space folded (split on Unicode white space, joined by single
// spaces). A different text replaces the slot's and is set at `now`; the same text keeps its first instant
// (and takes `now` only when it had none). Takes the slot's lock.
void caption_slot_set(CaptionSlot& slot, std::string_view text, base::SteadyTime now);
// caption_slot_clear: the text empty (its storage kept) and no instant. Takes the slot's lock.
void caption_slot_clear(CaptionSlot& slot);
// caption_shown: a copy of the slot's text when it is not empty and was set at most kCaptionSeconds whole
// seconds before `now`; none otherwise.
std::optional<std::string> caption_shown(CaptionSlot& slot, base::SteadyTime now);

// CameraSnapshot: the loop's state as the application reads it.
struct CameraSnapshot {
  std::optional<std::string> webcam;  // the name of the webcam in use
  bool in_use = false;                // a reader watches and the loop publishes
  bool no_webcam = false;             // no webcam, it could not open, or it stopped delivering

  friend bool operator==(const CameraSnapshot&, const CameraSnapshot&) = default;
};

// SnapshotSlot: the snapshot behind its lock; the loop writes, the application reads.
struct SnapshotSlot {
  mutable std::mutex mutex;
  CameraSnapshot value;
};

// camera_snapshot_store: replaces the slot's value when `value` differs. camera_snapshot_read: a copy.
void camera_snapshot_store(SnapshotSlot& slot, CameraSnapshot value);
CameraSnapshot camera_snapshot_read(const SnapshotSlot& slot);

// CaptionPaint: the caption overlay of a text (1280 x 240, premultiplied), or why it could not be painted.
using CaptionPaint = std::function<Result<BgraImage>(std::string_view text)>;
// CaptureStart: how the loop starts the webcam (webcam_capture_start; tests hand in one that fails).
using CaptureStart = std::function<Result<WebcamCapture>(platform::Webcams&, base::Clock&, std::optional<std::string>)>;

// FrameLoop: what one run of the loop works with. The references must outlive the run.
struct FrameLoop {
  base::Clock& clock;
  const base::StopFlag& stop;
  CaptionSlot& caption;
  SnapshotSlot& snapshot;
  CameraSourceSlot& sources;
  platform::Webcams& webcams;
  std::optional<std::string> webcam = std::nullopt;  // part of the wanted webcam's name
  std::shared_ptr<CameraSource> source = nullptr;    // the first activation's; none: activated by the loop
  CaptionPaint paint = nullptr;                      // none: no captions drawn
  CaptureStart capture_start = webcam_capture_start;
};

// camera_frame_loop: runs turns until the stop flag is raised (it is read at the top of each turn); then
// stops the webcam. The source stays in the slot for whoever shuts it down.
void camera_frame_loop(FrameLoop& loop);

}  // namespace tavro::camera
