// What the speakers thread uses of a session's speaker tracker, behind an interface so that the numbering
// can be tested with scripted voice labels. open_voice_tracker gives the real one over "speakers/tracker.h".
//
//   VoiceTrackerOpen open = open_voice_tracker;
//   auto tracker = open(settings.model, settings.expected_participants);
//   if (!tracker) report(tracker.error().message);            // "speaker model: ... not found"
//   auto voice = (*tracker)->label(samples);                   // a voice label from 1, or none
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "base/error.h"

namespace tavro::engine {

// VoiceLabel: the tracker's 1-based label of a voice; never reused for another voice while the tracker lives.
using VoiceLabel = std::uint32_t;

// VoiceTracker: one session's tracker; used by one thread. Failures carry the speaker model's display text
// ("speaker model: {}" or "speaker model failed: {}").
class VoiceTracker {
 public:
  virtual ~VoiceTracker() = default;
  // label: the stretch's voice, learning from stretches of 0.6 s or more; none when there is no voice yet or
  // no embedding.
  [[nodiscard]] virtual Result<std::optional<VoiceLabel>> label(std::span<const float> samples) = 0;
  // match: the voice alike enough to the stretch, learning nothing; none under 0.6 s or without a voice.
  [[nodiscard]] virtual Result<std::optional<VoiceLabel>> match(std::span<const float> samples) = 0;
  // merge: merges `retired` into `kept` (logged in the merge list); false when it did not.
  virtual bool merge(VoiceLabel retired, VoiceLabel kept) = 0;
  // nearest: the other live voices, most alike first; empty for a voice that is not live.
  virtual std::vector<VoiceLabel> nearest(VoiceLabel voice) const = 0;
  // differ: whether the two stretches are clearly different voices; false when either is under 0.6 s.
  [[nodiscard]] virtual Result<bool> differ(std::span<const float> before, std::span<const float> after) = 0;
  // take_merges: the (retired, kept) merges made since the last call, in order, leaving none.
  virtual std::vector<std::pair<VoiceLabel, VoiceLabel>> take_merges() = 0;
};

// VoiceTrackerOpen: loads a tracker for the model and the expected participant count (none or 0: no count).
using VoiceTrackerOpen = std::function<Result<std::unique_ptr<VoiceTracker>>(const std::filesystem::path& model,
                                                                             std::optional<std::uint32_t> expected)>;

// open_voice_tracker: the speakers library's tracker (speaker_tracker_new). Fails with its error's display
// text as the message.
[[nodiscard]] Result<std::unique_ptr<VoiceTracker>> open_voice_tracker(const std::filesystem::path& model,
                                                                       std::optional<std::uint32_t> expected);

}  // namespace tavro::engine
