/*
 * Turns stretches of samples into voice embeddings and uses them to label, match or compare
 * speakers. The tracker's session makes the embeddings and its set holds the voices: labelling can
 * hand a new embedding to assign_voice, while matching only looks for the nearest voice. A
 * caller's label is a slot number plus one and a slot may be empty, so labels are checked for
 * range and for a voice before a slot is used.
 */
#include "speakers/tracker.h"

#include <algorithm>
#include <numeric>

#include "speakers/embedding.h"

namespace tavro::speakers {

// Takes 16000 samples as one second, so 8000 give 0.5; audio at another rate would shift each
// kShortest test.
float stretch_seconds(std::size_t samples) { return static_cast<float>(samples) / 16000.0f; }

SpeakerResult<SpeakerTracker> speaker_tracker_new(const std::filesystem::path& model_path,
                                                  std::optional<std::uint32_t> expected) {
  auto session = TAVRO_TRY(speaker_model_open(model_path));
  return SpeakerTracker{.expected = expected, .session = std::move(session), .set = speaker_set_new(expected)};
}

SpeakerResult<std::optional<Label>> speaker_tracker_label(SpeakerTracker& tracker, std::span<const float> samples) {
  const float seconds = stretch_seconds(samples.size());
  // Tested before the embedding is computed: a short stretch can only borrow the label of a known
  // voice, and here there is none.
  if (seconds < kShortest && live_count(tracker.set) == 0) return std::nullopt;
  auto embedding = TAVRO_TRY(voice_embedding(tracker.session, samples));
  if (!embedding) return std::nullopt;
  // A short stretch takes the nearest voice however unlike it is, and never reaches assign_voice.
  if (seconds < kShortest) {
    auto nearest = nearest_voice(tracker.set, *embedding);
    if (!nearest) return std::nullopt;
    return label_of(nearest->first);
  }
  return assign_voice(tracker.set, *embedding, seconds);
}

SpeakerResult<std::optional<Label>> speaker_tracker_match(SpeakerTracker& tracker, std::span<const float> samples) {
  if (live_count(tracker.set) == 0 || stretch_seconds(samples.size()) < kShortest) return std::nullopt;
  auto embedding = TAVRO_TRY(voice_embedding(tracker.session, samples));
  if (!embedding) return std::nullopt;
  auto nearest = nearest_voice(tracker.set, *embedding);
  // Written as a negated >= so that a NaN similarity is refused as well.
  if (!nearest || !(nearest->second >= tracker.set.threshold)) return std::nullopt;
  return label_of(nearest->first);
}

bool speaker_tracker_merge(SpeakerTracker& tracker, Label a, Label b) {
  SpeakerSet& set = tracker.set;
  // Zero is ruled out first because the slot is the label minus one, which would wrap.
  if (a == 0 || b == 0 || a == b || a > set.voices.size() || b > set.voices.size()) return false;
  if (!set.voices[a - 1] || !set.voices[b - 1]) return false;
  merge_voice(set, a - 1, b - 1);
  return true;
}

SpeakerResult<bool> speaker_tracker_differ(SpeakerTracker& tracker, std::span<const float> a,
                                           std::span<const float> b) {
  // The shorter of the two stretches decides. False therefore also means "cannot tell", not just
  // "same voice".
  if (stretch_seconds(std::min(a.size(), b.size())) < kShortest) return false;
  auto ea = voice_embedding(tracker.session, a);
  if (!ea) return std::unexpected(ea.error());
  auto eb = TAVRO_TRY(voice_embedding(tracker.session, b));
  if (!*ea || !eb) return false;
  const float similarity = likeness(**ea, *eb);  // dot / |ea|, 0 for an all-zero ea
  // Demands a clear gap: with a threshold of 0.5, a similarity of 0.45 is not yet called
  // different.
  return similarity < tracker.set.threshold - 0.1f;
}

std::vector<Label> speaker_tracker_alike(const SpeakerTracker& tracker, Label label) {
  const SpeakerSet& set = tracker.set;
  if (label == 0 || label > set.voices.size() || !set.voices[label - 1]) return {};
  const std::size_t v = label - 1;
  std::vector<std::pair<std::size_t, float>> others;
  for (std::size_t j = 0; j < set.voices.size(); ++j) {
    if (j != v && set.voices[j]) others.emplace_back(j, slot_cosine(set, j, v));
  }
  // The swapped arguments put the highest cosine first, and the stable sort keeps equal ones in
  // slot order.
  std::stable_sort(others.begin(), others.end(),
                   [](const auto& x, const auto& y) { return float_total_less(y.second, x.second); });
  std::vector<Label> labels;
  labels.reserve(others.size());
  for (const auto& [slot, cosine] : others) labels.push_back(label_of(slot));
  return labels;
}

// Leaves an empty list behind, so each merge is handed out once.
std::vector<std::pair<Label, Label>> speaker_tracker_take_merges(SpeakerTracker& tracker) {
  return std::exchange(tracker.set.merges, {});
}

}  // namespace tavro::speakers
