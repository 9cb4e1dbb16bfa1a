// CameraWorkerWriter: the camera's CameraWriter over the camera worker's handle. stop() drops the handle under
// the writer's own lock, which waits for the worker's thread, so a status answer that still holds a copy of the
// writer cannot keep the camera running.
//
//   auto writer = std::make_shared<CameraWorkerWriter>(std::move(*handle));
//   camera_state(state).writer.replace(writer);
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "assist/camera/camera_state.h"
#include "camera/worker.h"

namespace tavro::app::assist {

class CameraWorkerWriter final : public CameraWriter {
 public:
  explicit CameraWorkerWriter(camera::CameraHandle handle) { handle_.emplace(std::move(handle)); }

  bool in_use() const override { return snapshot().in_use; }
  bool no_webcam() const override { return snapshot().no_webcam; }
  std::optional<std::string> webcam() const override { return snapshot().webcam; }
  void show_caption(const std::string& text) override;
  void clear_caption() override;
  void stop() override;

 private:
  camera::CameraSnapshot snapshot() const;

  mutable std::mutex mutex_;
  std::optional<camera::CameraHandle> handle_;  // none once stopped
};

}  // namespace tavro::app::assist
