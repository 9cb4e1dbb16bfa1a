#include "camera/frame_loop.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "base/unicode.h"

namespace tavro::camera {

void caption_slot_set(CaptionSlot& slot, std::string_view text, base::SteadyTime now) {
  std::string folded;
  for (std::string_view word : base::split_at_white_space(text)) {
    if (word.empty()) continue;
    if (!folded.empty()) folded += ' ';
    folded += word;
  }
  std::lock_guard lock(slot.mutex);
  if (folded != slot.text) {
    slot.text = std::move(folded);
    slot.set_at = now;
  } else if (!slot.set_at) {
    slot.set_at = now;
  }
}

void caption_slot_clear(CaptionSlot& slot) {
  std::lock_guard lock(slot.mutex);
  slot.text.clear();
  slot.set_at.reset();
}

std::optional<std::string> caption_shown(CaptionSlot& slot, base::SteadyTime now) {
  std::lock_guard lock(slot.mutex);
  if (!slot.set_at || slot.text.empty()) return std::nullopt;
  const auto age = std::chrono::duration_cast<std::chrono::seconds>(now - *slot.set_at).count();
  if (age > kCaptionSeconds) return std::nullopt;
  return slot.text;
}

void camera_snapshot_store(SnapshotSlot& slot, CameraSnapshot value) {
  std::lock_guard lock(slot.mutex);
  if (slot.value != value) slot.value = std::move(value);
}

CameraSnapshot camera_snapshot_read(const SnapshotSlot& slot) {
  std::lock_guard lock(slot.mutex);
  return slot.value;
}

namespace {

// LoopRun: the private state of one run.
class LoopRun {
 public:
  explicit LoopRun(FrameLoop& loop)
      : loop_(loop), source_(std::move(loop.source)), frame_(std::make_unique<Nv12Frame>()) {
    frame_->fill(0);
  }

  void run() {
    while (!loop_.stop.load()) turn();
    stop_webcam();
  }

 private:
  void turn() {
    const base::SteadyTime t0 = loop_.clock.now();
    if (!(source_ && camera_source_live(*source_)) && !activate(t0)) return idle();
    if (auto watched = camera_source_watched(*source_, loop_.clock); !watched || !*watched) return idle();
    if (!capture_ && !capture_failed_) {
      auto started = loop_.capture_start(loop_.webcams, loop_.clock, loop_.webcam);
      if (started) {
        capture_ = std::move(*started);
      } else {
        capture_failed_ = true;  // tried again after the next idle
      }
    }
    take_picture();
    compose();
    if (auto sent = camera_source_write(*source_, *frame_); !sent) {
      // The device went (the source has shut down; activated again through the gate) or refuses frames.
      return idle();
    }
    const bool no_webcam = capture_failed_ || (capture_ && webcam_ended(*capture_));
    camera_snapshot_store(loop_.snapshot, {capture_ ? webcam_name(*capture_) : std::nullopt, true, no_webcam});
    const base::SteadyTime due = t0 + kFramePeriod;
    if (loop_.clock.now() < due) loop_.clock.sleep_until(due);
  }

  // activate: the slot's live source, at most once per kAttachGate; false when there is none.
  bool activate(base::SteadyTime now) {
    if (last_attempt_ && now - *last_attempt_ < kAttachGate) return false;
    last_attempt_ = now;
    auto source = loop_.sources.activate();
    if (!source) return false;
    source_ = std::move(*source);
    return true;
  }

  void take_picture() {
    if (capture_) {
      if (auto picture = webcam_take_frame(*capture_)) {
        image_fit_cover(canvas_, *picture);
        return;
      }
      if (!webcam_ended(*capture_)) return;  // the last picture stays
    }
    canvas_.fill(kCanvasBlue, kCanvasGreen, kCanvasRed);
  }

  // compose: the canvas, with the caption when there is one and it can be painted, into the frame. A caption
  // that cannot be painted leaves it out of this frame rather than showing an old frame again.
  void compose() {
    const std::optional<std::string> caption =
        loop_.paint ? caption_shown(loop_.caption, loop_.clock.now()) : std::nullopt;
    if (caption && (!overlay_ || overlay_->first != *caption)) {
      overlay_.reset();
      if (auto painted = loop_.paint(*caption)) overlay_.emplace(*caption, std::move(*painted));
    }
    if (!caption || !overlay_) {
      bgra_to_nv12(canvas_, *frame_);
      return;
    }
    // The canvas keeps the webcam's last picture clean of overlays; the caption goes on a copy held for the run,
    // so that a frame allocates nothing.
    std::ranges::copy(canvas_.bytes(), blended_.bytes().begin());
    image_blend_over(blended_.surface(), overlay_->second, 0, kOverlayTop);
    bgra_to_nv12(blended_, *frame_);
  }

  void stop_webcam() {
    if (capture_) webcam_capture_stop(std::move(*std::exchange(capture_, std::nullopt)));
    capture_failed_ = false;
  }

  void idle() {
    stop_webcam();
    camera_snapshot_store(loop_.snapshot, {});
    loop_.clock.sleep_for(kIdleTurn);
  }

  FrameLoop& loop_;
  std::shared_ptr<CameraSource> source_;
  std::optional<base::SteadyTime> last_attempt_;
  std::optional<WebcamCapture> capture_;
  bool capture_failed_ = false;
  Canvas canvas_;
  Canvas blended_;  // the canvas with the caption, for the frame being composed
  std::unique_ptr<Nv12Frame> frame_;
  std::optional<std::pair<std::string, BgraImage>> overlay_;
};

}  // namespace

void camera_frame_loop(FrameLoop& loop) { LoopRun(loop).run(); }

}  // namespace tavro::camera
