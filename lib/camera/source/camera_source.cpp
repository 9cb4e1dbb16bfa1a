/*
 * Opens one writer section per source and guards it with the source's mutex: an empty `section_`
 * means shut down, nothing refills it, and the calls that use the section check it under the lock
 * first.
 */
#include "camera/source/camera_source.h"

namespace tavro::camera {
namespace {

std::unexpected<Error> shut_down() { return fail(ErrorKind::Unavailable, std::string(kSourceShutDown)); }

}  // namespace

Result<std::shared_ptr<CameraSource>> camera_source_start(platform::LoopbackCamera& camera, std::string_view label) {
  FrameSection section = TAVRO_TRY(frame_section_open(camera, label));
  return std::make_shared<CameraSource>(std::move(section));
}

bool camera_source_live(const CameraSource& source) {
  std::lock_guard lock(source.mutex_);
  return source.section_.has_value();
}

Result<void> camera_source_shutdown(CameraSource& source) {
  std::optional<FrameSection> section;
  {
    std::lock_guard lock(source.mutex_);
    if (!source.section_) return shut_down();
    // Taken out under the lock but closed after its release, so other calls see the shut-down
    // state without waiting for the close.
    section.swap(source.section_);
  }
  frame_section_close(std::move(*section));
  return {};
}

Result<void> camera_source_write(CameraSource& source, const Nv12Frame& frame) {
  std::lock_guard lock(source.mutex_);
  if (!source.section_) return shut_down();
  auto written = frame_publish(*source.section_, frame);
  // NotFound alone ends the source; after another error the section stays, and the next write
  // tries it again.
  if (!written && written.error().kind == ErrorKind::NotFound) {
    frame_section_close(std::move(*source.section_));
    source.section_.reset();
  }
  return written;
}

Result<bool> camera_source_watched(CameraSource& source, const base::Clock& clock) {
  std::lock_guard lock(source.mutex_);
  if (!source.section_) return shut_down();
  frame_reader_look(*source.section_, clock);
  return frame_reader_present(source.section_->reader_seen, clock.now());
}

}  // namespace tavro::camera
