#include "camera/source/source_slot.h"

namespace tavro::camera {

Result<std::shared_ptr<CameraSource>> CameraSourceSlot::activate() {
  // The start runs under the lock, so that activations at the same moment share one source.
  std::lock_guard lock(mutex_);
  if (source_ && camera_source_live(*source_)) return source_;
  source_.reset();
  source_ = TAVRO_TRY(camera_source_start(camera_, label_));
  return source_;
}

void CameraSourceSlot::shutdown() {
  std::shared_ptr<CameraSource> source;
  {
    std::lock_guard lock(mutex_);
    source.swap(source_);
  }
  if (source) (void)camera_source_shutdown(*source);  // already shut down by a gone device: nothing to do
}

}  // namespace tavro::camera
