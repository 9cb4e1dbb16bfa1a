// The online speaker tracker of a live session: every stretch of speech it is given becomes a voice embedding
// ("speakers/embedding.h") and is matched against the speakers heard so far ("speakers/cluster.h"), which answers
// a speaker label, a small number from 1. There is no second pass over old audio: clusters are made, grown,
// merged and faded as stretches arrive, and every merge is logged so that the owner can relabel earlier lines.
//
//   auto tracker = tavro::speakers::speaker_tracker_new(model_path, expected_speakers);   // optional count
//   if (!tracker) return std::unexpected(to_error(tracker.error()));
//   auto label = tavro::speakers::speaker_tracker_label(*tracker, utterance);
//   if (!label) log_line("speakers", label.error().display());
//   else if (*label) show_speaker(**label);
//   for (auto [from, to] : tavro::speakers::speaker_tracker_take_merges(*tracker)) relabel(from, to);
//
// A tracker belongs to one thread (the speaker thread "tavro-speakers") and has no lock. Samples are 16 kHz mono;
// a stretch lasts samples / 16,000 seconds.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "runtime/session.h"
#include "speakers/cluster.h"
#include "speakers/error.h"

namespace tavro::speakers {

struct SpeakerTracker {
  std::optional<std::uint32_t> expected;  // as the owner gave it
  runtime::Session session;
  SpeakerSet set;
};

// speaker_tracker_new: opens the model (speaker_model_open) and starts with no speakers: with an expected count
// (not 0) at most that many speakers and a match threshold of 0.5; without (or 0) at most 8, threshold 0.4, and
// small silent speakers fade. Fails with speaker_model_open's error.
[[nodiscard]] SpeakerResult<SpeakerTracker> speaker_tracker_new(const std::filesystem::path& model_path,
                                                                std::optional<std::uint32_t> expected);

// speaker_tracker_label: the stretch's speaker, learning from it. Under 0.6 s: the nearest speaker however unlike,
// without learning (nothing when there is no speaker yet). From 0.6 s: assign_voice. nullopt also for a stretch
// under 400 samples. Fails with the embedding's error; the tracker is then unchanged.
[[nodiscard]] SpeakerResult<std::optional<Label>> speaker_tracker_label(SpeakerTracker& tracker,
                                                                        std::span<const float> samples);

// speaker_tracker_match: the speaker whose likeness reaches the threshold, without learning; nullopt when there is
// no speaker, the stretch is under 0.6 s, or nobody is alike enough. Fails with the embedding's error.
[[nodiscard]] SpeakerResult<std::optional<Label>> speaker_tracker_match(SpeakerTracker& tracker,
                                                                        std::span<const float> samples);

// speaker_tracker_merge: merges label a into label b on the user's request (b survives, even when higher; no merge
// pass follows) and logs (a, b). False and no change when a or b is 0, beyond the labels, vacant, or a == b.
bool speaker_tracker_merge(SpeakerTracker& tracker, Label a, Label b);

// speaker_tracker_differ: whether the two stretches are clearly different voices: their cosine below the
// threshold − 0.1. False without running the model when the shorter is under 0.6 s, and false when either gives
// no embedding. Learns nothing. Fails with the embedding's error.
[[nodiscard]] SpeakerResult<bool> speaker_tracker_differ(SpeakerTracker& tracker, std::span<const float> a,
                                                         std::span<const float> b);

// speaker_tracker_alike: the other live labels, most alike to `label` first (equal cosines in label order); empty
// for 0, a label beyond the slots or a vacant one.
std::vector<Label> speaker_tracker_alike(const SpeakerTracker& tracker, Label label);

// speaker_tracker_take_merges: the (from, to) pairs logged since they were last taken, in order, leaving none.
// Applying them in order maps every earlier label to a live one.
std::vector<std::pair<Label, Label>> speaker_tracker_take_merges(SpeakerTracker& tracker);

// stretch_seconds: the duration of `samples` at 16 kHz, in single precision.
float stretch_seconds(std::size_t samples);

}  // namespace tavro::speakers
