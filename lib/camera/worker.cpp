/*
 * Runs the virtual camera on a thread of its own and gives the application a handle to it. The
 * starter spawns the thread and blocks until a channel brings one report: none for success, or an
 * error text. The worker activates the camera, reports, stays in the frame loop until the stop
 * flag is raised, then shuts the camera down. Captions, the snapshot and the stop flag pass
 * between the two sides through one shared object that both keep alive.
 */
#include "camera/worker.h"

#include <cstdio>
#include <system_error>
#include <utility>

#include "base/channel.h"
#include "camera/paint.h"

namespace tavro::camera {

CameraHandle::CameraHandle(base::Clock& clock, std::shared_ptr<CameraShared> shared, base::Thread thread)
    : clock_(&clock), shared_(std::move(shared)), thread_(std::move(thread)) {}

CameraHandle::~CameraHandle() {
  // A moved-from handle has an empty pointer and leaves the flag alone. The flag must be raised
  // before the join, which would otherwise wait for a frame loop that has no reason to end.
  if (shared_) shared_->stop.store(true);
  thread_.join();
}

std::string error_code_text(std::string_view message) {
  // The platform's texts end in the system's own text; the number is found back from it.
  int code = 0;
  // The lowest number whose text ends the message wins. "open /dev/video7: Permission denied"
  // matches at 13 and gets "(0x0000000d)"; the comparison minds case, so "no such device" matches
  // nothing and the code stays 0.
  for (int candidate = 1; candidate < 256 && code == 0; ++candidate) {
    const std::string text = std::generic_category().message(candidate);
    if (text.starts_with("Unknown error")) continue;
    if (message.ends_with(text)) code = candidate;
  }
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(code));
  return std::string(message) + " (0x" + hex + ")";
}

std::expected<std::shared_ptr<CameraSource>, std::string> virtual_camera_create(CameraSourceSlot& slot) {
  auto source = slot.activate();
  if (!source) return std::unexpected(error_code_text(source.error().message));
  return std::move(*source);
}

void virtual_camera_remove(CameraSourceSlot& slot) { slot.shutdown(); }

void camera_worker_main(CameraWorld world, CameraShared& shared,
                        const std::function<void(std::optional<std::string>)>& report,
                        std::optional<std::string> webcam, CaptionLook look,
                        std::optional<std::vector<std::uint8_t>> font) {
  // A wait that returns at once: a manual clock knows the thread from here on and waits for its turns.
  world.clock.sleep_until(world.clock.now());
  CameraSourceSlot slot(world.camera);
  auto source = virtual_camera_create(slot);
  if (!source) return report(std::move(source.error()));
  // Reported before the painter is made, so a font that cannot be used does not make the start
  // fail.
  report(std::nullopt);
  std::optional<std::span<const std::uint8_t>> font_bytes;
  if (font) font_bytes = std::span<const std::uint8_t>(*font);
  // Without a painter the camera works, with no captions drawn.
  auto painter = caption_painter_create(look, font_bytes);
  CaptionPaint paint;
  // The painter is captured by reference; it is declared before the loop object and so outlives
  // it.
  if (painter) paint = [&painter](std::string_view text) { return caption_paint(*painter, text); };
  FrameLoop loop{.clock = world.clock,
                 .stop = shared.stop,
                 .caption = shared.caption,
                 .snapshot = shared.snapshot,
                 .sources = slot,
                 .webcams = world.webcams,
                 .webcam = std::move(webcam),
                 .source = std::move(*source),
                 .paint = std::move(paint)};
  camera_frame_loop(loop);
  virtual_camera_remove(slot);
}

std::expected<CameraHandle, std::string> camera_start(CameraWorld world, std::optional<std::string> webcam,
                                                      CaptionLook look, std::optional<std::vector<std::uint8_t>> font) {
  auto shared = std::make_shared<CameraShared>();
  auto [report_tx, report_rx] = base::unbounded_channel<std::optional<std::string>>();
  auto thread = base::spawn_thread(
      {.name = "tavro-camera"},
      [world, shared, tx = std::move(report_tx), webcam = std::move(webcam), look, font = std::move(font)]() mutable {
        const auto report = [&tx](std::optional<std::string> message) {
          (void)tx.send(std::move(message));
          tx.reset();  // one message only
        };
        camera_worker_main(world, *shared, report, std::move(webcam), look, std::move(font));
      });
  if (!thread) return std::unexpected(thread.error().message);
  // Two layers: an empty outer value means the sender went away without a report, as when the
  // worker throws; an empty inner one means success. Both failures join the thread before
  // returning, so none is left running.
  std::optional<std::optional<std::string>> message = report_rx.recv();
  if (!message) {
    thread->join();
    return std::unexpected(std::string(kCameraThreadEnded));
  }
  if (*message) {
    thread->join();
    return std::unexpected(std::move(**message));
  }
  return CameraHandle(world.clock, std::move(shared), std::move(*thread));
}

void camera_show_caption(CameraHandle& handle, std::string_view text) {
  caption_slot_set(handle.shared().caption, text, handle.clock().now());
}

void camera_clear_caption(CameraHandle& handle) { caption_slot_clear(handle.shared().caption); }

CameraSnapshot camera_state(const CameraHandle& handle) { return camera_snapshot_read(handle.shared().snapshot); }

}  // namespace tavro::camera
