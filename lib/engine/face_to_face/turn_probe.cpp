/*
 * Decides whether the spoken language changes across a pause in buffered audio. Both public probes
 * run the same steps: prune the caller's list, find a pause away from the ends, check whether it
 * was already asked about, then detect the language after it and, only if that is confident,
 * before it. The caller's list is the one state these functions keep between calls, and it limits
 * how often the recogniser runs for a pause.
 */
#include "engine/face_to_face/turn_probe.h"

#include <algorithm>
#include <iterator>

#include "engine/shared_mic/language_match.h"

namespace tavro::engine {
namespace {

constexpr std::uint64_t kLeastBuffer = 48'000;  // 3 s
constexpr std::uint64_t kMargin = 24'000;       // 1.5 s kept away from audio still being cut
constexpr std::uint64_t kPause = 6'400;         // 0.4 s
constexpr std::uint64_t kShortPause = 3'200;    // 0.2 s
constexpr float kSettlingTail = 3.0f;           // seconds after the pause that make its answer final
constexpr float kSamplesPerSecond = 16'000.0f;

std::optional<std::uint64_t> middle_pause(const ProbeBuffer& buffer, const Pauses& pauses, std::uint64_t least) {
  // The buffer must hold at least twice the margin, or `end - kMargin` falls below the lower
  // bound; both callers check for kLeastBuffer first. At exactly 48,000 samples the two bounds
  // meet.
  const std::uint64_t end = buffer.start + buffer.samples.size();
  return pauses.quiet_point(buffer.start + kMargin, end - kMargin, least);
}

std::optional<std::string> language_of(asr::Recognizer& recognizer, std::span<const float> samples) {
  auto guess = recognizer.detect_language(samples);
  if (!guess) return std::nullopt;
  return confident_base_language(*guess);
}

std::optional<TurnChange> probe(std::vector<TurnProbe>& probes, asr::Recognizer& recognizer, const ProbeBuffer& buffer,
                                const Pauses& pauses, bool any_pause) {
  const std::uint64_t start = buffer.start;
  const std::uint64_t length = buffer.samples.size();
  // Pruning comes before the length check, so a short buffer still drops old entries.
  std::erase_if(probes, [&](const TurnProbe& entry) { return entry.at <= start || entry.at >= start + length; });
  if (length < kLeastBuffer) return std::nullopt;

  std::optional<std::uint64_t> pause = middle_pause(buffer, pauses, kPause);
  if (!pause && any_pause) pause = middle_pause(buffer, pauses, kShortPause);
  if (!pause || *pause < start) return std::nullopt;

  const std::uint64_t head = std::min(length, *pause - start);
  const float tail_seconds = static_cast<float>(length - head) / kSamplesPerSecond;
  // A buffer of 88,000 samples from 0 with its pause at 40,000 leaves 48,000 after it, exactly 3.0
  // s, which settles.
  const bool settles = tail_seconds >= kSettlingTail;

  auto entry = std::ranges::find(probes, *pause, &TurnProbe::at);
  if (entry != probes.end()) {
    if (!settles || entry->settled) return std::nullopt;  // probed already
    entry->settled = true;
  } else {
    probes.push_back({.at = *pause, .settled = settles});
    // push_back may move the list's storage, so the iterator is taken afterwards.
    entry = std::prev(probes.end());
  }

  const auto after = language_of(recognizer, buffer.samples.subspan(head));
  if (!after) return std::nullopt;
  // A confident answer after the pause settles it even with a short tail, whatever the audio
  // before it gives.
  entry->settled = true;
  const auto before = language_of(recognizer, buffer.samples.first(head));
  if (!before || *before == *after) return std::nullopt;
  return TurnChange{.before = *before, .after = *after, .at = *pause};
}

}  // namespace

std::optional<std::string> confident_base_language(const std::optional<asr::LanguageGuess>& guess) {
  if (!guess || guess->probability < kLanguageSure) return std::nullopt;
  return asr::language_base(guess->code);
}

std::optional<TurnChange> turn_probe(std::vector<TurnProbe>& probes, asr::Recognizer& recognizer,
                                     const ProbeBuffer& buffer, const Pauses& pauses) {
  return probe(probes, recognizer, buffer, pauses, /*any_pause=*/false);
}

std::optional<TurnChange> turn_probe_any_pause(std::vector<TurnProbe>& probes, asr::Recognizer& recognizer,
                                               const ProbeBuffer& buffer, const Pauses& pauses) {
  return probe(probes, recognizer, buffer, pauses, /*any_pause=*/true);
}

bool has_inner_pause(const ProbeBuffer& buffer, const Pauses& pauses) {
  return buffer.samples.size() >= kLeastBuffer && middle_pause(buffer, pauses, kPause).has_value();
}

}  // namespace tavro::engine
