// FakeCameraWriter: a running camera for tests: it keeps the captions it painted and counts its stop (stop(),
// or being let go by its last owner, whichever comes first) in a counter its test keeps.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "assist/camera/camera_state.h"

namespace tavro::app::assist::testing {

class FakeCameraWriter final : public CameraWriter {
 public:
  explicit FakeCameraWriter(int& stops) : stops_(stops) {}
  ~FakeCameraWriter() override { stop(); }
  FakeCameraWriter(const FakeCameraWriter&) = delete;
  FakeCameraWriter& operator=(const FakeCameraWriter&) = delete;

  bool in_use() const override { return false; }
  bool no_webcam() const override { return true; }
  std::optional<std::string> webcam() const override { return std::nullopt; }
  void show_caption(const std::string& text) override { painted.push_back(text); }
  void clear_caption() override { painted.emplace_back("<clear>"); }
  void stop() override {
    if (!stopped_) ++stops_;
    stopped_ = true;
  }

  std::vector<std::string> painted;

 private:
  int& stops_;
  bool stopped_ = false;
};

}  // namespace tavro::app::assist::testing
