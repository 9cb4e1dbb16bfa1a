/*
 * Relays captions and state questions to the worker through one optional handle, holding the mutex
 * for each whole call so that stop() cannot drop the handle midway. Without a handle, captions do
 * nothing and snapshot() gives a default CameraSnapshot.
 */
#include "assist/camera/camera_worker_writer.h"

namespace tavro::app::assist {

camera::CameraSnapshot CameraWorkerWriter::snapshot() const {
  std::lock_guard lock(mutex_);
  return handle_ ? camera::camera_state(*handle_) : camera::CameraSnapshot{};
}

void CameraWorkerWriter::show_caption(const std::string& text) {
  std::lock_guard lock(mutex_);
  if (handle_) camera::camera_show_caption(*handle_, text);
}

void CameraWorkerWriter::clear_caption() {
  std::lock_guard lock(mutex_);
  if (handle_) camera::camera_clear_caption(*handle_);
}

void CameraWorkerWriter::stop() {
  std::lock_guard lock(mutex_);
  handle_.reset();  // raises the worker's stop flag and joins its thread
}

}  // namespace tavro::app::assist
