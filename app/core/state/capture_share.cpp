#include "core/state/capture_share.h"

#include <utility>

namespace tavro::app::core {

std::uint8_t capture_kind_of(const engine::SessionConfig& config) {
  return static_cast<std::uint8_t>(config.audio_source.kind);
}

CaptureShare capture_share_new(std::uint8_t kind) {
  return {.kind = kind,
          .opens = std::make_shared<std::atomic<std::uint64_t>>(0),
          .reuses = std::make_shared<std::atomic<std::uint64_t>>(0),
          .capture = std::make_shared<Guarded<std::shared_ptr<KeptCapture>>>()};
}

void capture_share_clear(const CaptureShare& share) {
  if (!share.capture) return;
  std::shared_ptr<KeptCapture> dropped = share.capture->take();
}

}  // namespace tavro::app::core
