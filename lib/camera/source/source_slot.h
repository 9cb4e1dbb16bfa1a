// The camera source's slot: one source per activation. An activation hands out the live source, starting one
// when the slot is empty or its source has shut down (the device went); a failed start leaves the slot empty
// and the next activation tries again. Two activations at once start one source.
//
//   CameraSourceSlot slot(camera);
//   auto source = slot.activate();   // from then on applications can pick "Tavro Camera"
//   ...
//   slot.shutdown();                 // the source shut down; the next activate starts a new one
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "base/error.h"
#include "camera/source/camera_source.h"

namespace tavro::camera {

// CameraSourceSlot: thread-safe; `camera` must outlive it.
class CameraSourceSlot {
 public:
  explicit CameraSourceSlot(platform::LoopbackCamera& camera, std::string label = std::string(kCameraLabel))
      : camera_(camera), label_(std::move(label)) {}
  CameraSourceSlot(const CameraSourceSlot&) = delete;
  CameraSourceSlot& operator=(const CameraSourceSlot&) = delete;

  // activate: the live source, started first when there is none; camera_source_start's failure otherwise.
  [[nodiscard]] Result<std::shared_ptr<CameraSource>> activate();
  // shutdown: takes the source out and shuts it down (after the lock, so a slow detach holds no activation
  // up); nothing to do when the slot is empty.
  void shutdown();

 private:
  platform::LoopbackCamera& camera_;
  const std::string label_;
  std::mutex mutex_;
  std::shared_ptr<CameraSource> source_;
};

}  // namespace tavro::camera
