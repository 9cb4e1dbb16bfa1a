#include "engine/stretches/stretch_tracker.h"

#include <utility>

namespace tavro::engine {

bool stretch_track(StretchTracker& tracker, StretchChange change, std::uint64_t position) {
  switch (change) {
    case StretchChange::None: return false;
    case StretchChange::SpeechEnd:
      tracker.kept.reset();
      tracker.reusable.reset();
      tracker.open = true;
      tracker.start = position;
      tracker.partial_tried = false;
      return false;
    case StretchChange::SpeechStart: {
      const bool tried = tracker.partial_tried;
      tracker.open = false;
      tracker.partial_tried = false;
      tracker.kept.reset();
      tracker.reusable.reset();
      return tried;
    }
  }
  return false;
}

void stretch_keep_partial(StretchTracker& tracker, std::string_view text, std::vector<asr::TimedWord> words) {
  if (!tracker.partial_tried) {
    tracker.kept.reset();
    return;
  }
  tracker.kept = EarlyResult{.words = std::move(words), .text = std::string(text)};
}

bool stretch_close(StretchTracker& tracker, StretchSpan& stretch, bool allowed) {
  const bool tried = tracker.partial_tried;
  const std::uint64_t start = tracker.partial_start;
  const std::uint64_t length = tracker.partial_length;
  tracker.partial_tried = false;
  tracker.open = false;
  tracker.reusable.reset();
  const bool usable = allowed && tried && length != 0 && start == stretch.start && length <= stretch.length;
  if (!usable) {
    tracker.kept.reset();
    return false;
  }
  stretch.length = length;
  tracker.reusable = std::move(tracker.kept);
  tracker.kept.reset();
  tracker.reusable_start = start;
  tracker.reusable_length = length;
  return true;
}

std::optional<ReusedResult> stretch_reuse_partial(StretchTracker& tracker, std::uint64_t start, std::uint64_t length,
                                                  std::optional<std::string_view> text) {
  std::optional<EarlyResult> reusable = std::move(tracker.reusable);
  tracker.reusable.reset();
  if (!reusable) return std::nullopt;
  if (start != tracker.reusable_start || length != tracker.reusable_length) return std::nullopt;
  if (text && *text != reusable->text) return std::nullopt;
  return ReusedResult{
      .words = std::move(reusable->words), .text = std::move(reusable->text), .start = start, .length = length};
}

void stretch_reset(StretchTracker& tracker) {
  tracker.kept.reset();
  tracker.reusable.reset();
  tracker.open = false;
  tracker.partial_tried = false;
}

}  // namespace tavro::engine
