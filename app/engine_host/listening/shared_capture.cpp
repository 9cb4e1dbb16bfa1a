#include "engine_host/listening/shared_capture.h"

#include <utility>
#include <variant>

namespace tavro::app::engine_host {
namespace {

bool is_state(const engine::InputStatus& status) {
  return std::holds_alternative<engine::InputStatus::Started>(status.message) ||
         std::holds_alternative<engine::InputStatus::Stopped>(status.message);
}

// KeptInput: a session's view of a kept input; the input itself stays with the share when the view goes.
class KeptInput final : public engine::AudioInput {
 public:
  KeptInput(std::shared_ptr<app::core::KeptCapture> kept, std::optional<engine::InputStatus> replay)
      : kept_(std::move(kept)), replay_(std::move(replay)) {}

  engine::AudioRead audio_input_read() override {
    std::lock_guard lock(kept_->mutex);
    if (!kept_->input || kept_->ended) return {.ended = true};
    engine::AudioRead read = kept_->input->audio_input_read();
    if (read.ended) kept_->ended = true;
    return read;
  }

  std::optional<engine::InputStatus> audio_input_status() override {
    if (replay_) return std::exchange(replay_, std::nullopt);
    std::lock_guard lock(kept_->mutex);
    if (!kept_->input) return std::nullopt;
    std::optional<engine::InputStatus> status = kept_->input->audio_input_status();
    if (status && is_state(*status)) kept_->last_state = status;
    return status;
  }

  std::optional<std::uint64_t> dropped_blocks() const override {
    std::lock_guard lock(kept_->mutex);
    if (!kept_->input) return std::nullopt;
    return kept_->input->dropped_blocks();
  }

 private:
  std::shared_ptr<app::core::KeptCapture> kept_;
  std::optional<engine::InputStatus> replay_;  // told before anything the input reports
};

class SharedCapture final : public engine::AudioCapture {
 public:
  SharedCapture(app::core::CaptureShare share, std::shared_ptr<engine::AudioCapture> service)
      : share_(std::move(share)), service_(std::move(service)) {}

  Result<std::unique_ptr<engine::AudioInput>> audio_capture_open(const engine::AudioSource& source,
                                                                 bool dub_capture) override {
    if (!engine::is_capture_source(source)) return service_->audio_capture_open(source, dub_capture);
    if (std::shared_ptr<app::core::KeptCapture> kept = share_.capture->copy()) {
      std::optional<engine::InputStatus> replay;
      bool usable = false;
      {
        std::lock_guard lock(kept->mutex);
        usable = kept->input && !kept->ended && kept->source == source && kept->dub_capture == dub_capture;
        replay = kept->last_state;
      }
      if (usable) {
        share_.reuses->fetch_add(1);
        return std::make_unique<KeptInput>(std::move(kept), std::move(replay));
      }
    }
    auto opened = TAVRO_TRY(service_->audio_capture_open(source, dub_capture));
    share_.opens->fetch_add(1);
    auto fresh = std::make_shared<app::core::KeptCapture>();
    fresh->source = source;
    fresh->dub_capture = dub_capture;
    fresh->input = std::move(opened);
    std::shared_ptr<app::core::KeptCapture> replaced = share_.capture->with(
        [&fresh](std::shared_ptr<app::core::KeptCapture>& slot) noexcept { return std::exchange(slot, fresh); });
    return std::make_unique<KeptInput>(std::move(fresh), std::nullopt);
  }

 private:
  app::core::CaptureShare share_;
  std::shared_ptr<engine::AudioCapture> service_;
};

}  // namespace

std::shared_ptr<engine::AudioCapture> capture_share_audio(app::core::CaptureShare share,
                                                          std::shared_ptr<engine::AudioCapture> service) {
  if (!share.capture) return service;
  return std::make_shared<SharedCapture>(std::move(share), std::move(service));
}

}  // namespace tavro::app::engine_host
