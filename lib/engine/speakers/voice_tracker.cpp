#include "engine/speakers/voice_tracker.h"

#include "speakers/tracker.h"

namespace tavro::engine {
namespace {

namespace spk = tavro::speakers;

class LibraryTracker final : public VoiceTracker {
 public:
  explicit LibraryTracker(spk::SpeakerTracker tracker) : tracker_(std::move(tracker)) {}

  [[nodiscard]] Result<std::optional<VoiceLabel>> label(std::span<const float> samples) override {
    auto label = spk::speaker_tracker_label(tracker_, samples);
    if (!label) return std::unexpected(spk::to_error(label.error()));
    return *label;
  }
  [[nodiscard]] Result<std::optional<VoiceLabel>> match(std::span<const float> samples) override {
    auto label = spk::speaker_tracker_match(tracker_, samples);
    if (!label) return std::unexpected(spk::to_error(label.error()));
    return *label;
  }
  bool merge(VoiceLabel retired, VoiceLabel kept) override {
    return spk::speaker_tracker_merge(tracker_, retired, kept);
  }
  std::vector<VoiceLabel> nearest(VoiceLabel voice) const override {
    return spk::speaker_tracker_alike(tracker_, voice);
  }
  [[nodiscard]] Result<bool> differ(std::span<const float> before, std::span<const float> after) override {
    auto differ = spk::speaker_tracker_differ(tracker_, before, after);
    if (!differ) return std::unexpected(spk::to_error(differ.error()));
    return *differ;
  }
  std::vector<std::pair<VoiceLabel, VoiceLabel>> take_merges() override {
    return spk::speaker_tracker_take_merges(tracker_);
  }

 private:
  spk::SpeakerTracker tracker_;
};

}  // namespace

Result<std::unique_ptr<VoiceTracker>> open_voice_tracker(const std::filesystem::path& model,
                                                         std::optional<std::uint32_t> expected) {
  auto tracker = spk::speaker_tracker_new(model, expected);
  if (!tracker) return std::unexpected(spk::to_error(tracker.error()));
  return std::make_unique<LibraryTracker>(std::move(*tracker));
}

}  // namespace tavro::engine
