// The camera worker: while the virtual camera is on, one thread "tavro-camera" owns everything about it: the
// camera's writer (attached from the start, so applications can pick the camera), the caption painter and the
// frame loop. The application holds the running worker as a CameraHandle; dropping it stops the worker.
//
//   auto handle = camera_start(world, webcam_setting, camera_caption_look(contrast, bg), font_bytes);  // blocks
//   if (!handle) return report(handle.error());        // e.g. "open Tavro Camera: Permission denied (0x0000000d)"
//   camera_show_caption(*handle, "hello there");
//   CameraSnapshot now = camera_state(*handle);        // webcam, in_use, no_webcam
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/thread.h"
#include "camera/caption.h"
#include "camera/frame_loop.h"
#include "platform/loopback_camera.h"
#include "platform/webcams.h"

namespace tavro::camera {

// kCameraThreadEnded: camera_start's answer when the worker ended before it reported.
inline constexpr std::string_view kCameraThreadEnded = "the camera thread ended";

// CameraWorld: what the worker works with; it must outlive the worker.
struct CameraWorld {
  base::Clock& clock;
  platform::LoopbackCamera& camera;
  platform::Webcams& webcams;
};

// CameraShared: what the worker shares with the application.
struct CameraShared {
  base::StopFlag stop{false};
  CaptionSlot caption;
  SnapshotSlot snapshot;
};

// CameraHandle: a worker that reported ok. Not copyable; dropping it raises the stop flag and waits for the
// worker thread to end.
class CameraHandle {
 public:
  CameraHandle(base::Clock& clock, std::shared_ptr<CameraShared> shared, base::Thread thread);
  CameraHandle(CameraHandle&&) noexcept = default;
  CameraHandle& operator=(CameraHandle&&) = delete;
  CameraHandle(const CameraHandle&) = delete;
  CameraHandle& operator=(const CameraHandle&) = delete;
  ~CameraHandle();

  base::Clock& clock() const { return *clock_; }
  CameraShared& shared() const { return *shared_; }

 private:
  base::Clock* clock_;
  std::shared_ptr<CameraShared> shared_;
  base::Thread thread_;
};

// camera_start: starts the worker and waits for its report: the handle, or the worker's error text, or
// kCameraThreadEnded, or the system's text when the thread cannot start. `webcam`: part of the wanted webcam's
// name; `font`: the caption font's file bytes. Blocks: run it on a blocking task.
[[nodiscard]] std::expected<CameraHandle, std::string> camera_start(CameraWorld world,
                                                                    std::optional<std::string> webcam, CaptionLook look,
                                                                    std::optional<std::vector<std::uint8_t>> font);

// camera_show_caption: `text` becomes the caption (caption_slot_set at the clock's now). camera_clear_caption:
// no caption. camera_state: a copy of the worker's snapshot.
void camera_show_caption(CameraHandle& handle, std::string_view text);
void camera_clear_caption(CameraHandle& handle);
CameraSnapshot camera_state(const CameraHandle& handle);

// virtual_camera_create: the slot's first activation: the source live, so that applications can pick the camera
// from now on. Fails with the system's text + " (0x" + the system error number in eight lower-case hex digits
// (00000000 without one) + ")".
[[nodiscard]] std::expected<std::shared_ptr<CameraSource>, std::string> virtual_camera_create(CameraSourceSlot& slot);
// virtual_camera_remove: shuts the slot down; the camera is gone for applications.
void virtual_camera_remove(CameraSourceSlot& slot);

// error_code_text: `message` + " (0x%08x)" of the system error whose text ends it (0 for none).
std::string error_code_text(std::string_view message);

// camera_worker_main: the worker thread's body: activates the camera, reports on `report` (none: ok), runs the
// frame loop until the stop flag is raised and removes the camera.
void camera_worker_main(CameraWorld world, CameraShared& shared,
                        const std::function<void(std::optional<std::string>)>& report,
                        std::optional<std::string> webcam, CaptionLook look,
                        std::optional<std::vector<std::uint8_t>> font);

}  // namespace tavro::camera
