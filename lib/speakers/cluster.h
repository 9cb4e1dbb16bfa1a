// The speaker clusters of a tracker, as pure logic over embeddings (no model): one slot per speaker label, the
// weighted sum of the embeddings assigned to it, how many seconds it has heard and when it was last heard.
// Slot i belongs to label i + 1; new slots are always appended and a merged-away slot stays vacant for good, so
// labels grow in order of first appearance and are never handed out twice.
//
//   tavro::speakers::SpeakerSet set = tavro::speakers::speaker_set_new(std::nullopt);
//   auto label = tavro::speakers::assign_voice(set, embedding, 2.4f);   // learns; 1 for the first speaker
//   for (auto [from, to] : std::exchange(set.merges, {})) relabel(from, to);
//
// All arithmetic is in single precision; dot products run over the shorter of two vectors; maxima and minima
// compare by the total order of floats (−0 below +0) and ties go as each function says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace tavro::speakers {

using Label = std::uint32_t;  // slot + 1; 0 never names a speaker

inline constexpr float kShortest = 0.6f;            // seconds a stretch needs to be matched, compared or learned
inline constexpr float kNewSpeakerShortest = 1.5f;  // seconds a stretch needs to start a speaker or recycle one
inline constexpr float kMostWeight = 5.0f;          // a stretch weighs min(duration, 5 s) in a cluster sum
inline constexpr std::size_t kDefaultMostSpeakers = 8;
inline constexpr std::uint64_t kStaleTicks = 10;

struct SpeakerSet {
  std::vector<std::optional<std::vector<float>>> voices;  // nullopt: vacant (merged away)
  std::vector<float> seconds;                             // all stretches assigned, uncapped; 0 once vacant
  std::vector<std::uint64_t> last_heard;                  // `clock` when a stretch was last assigned
  std::vector<std::pair<Label, Label>> merges;            // (from, to) of every merge, in order; the owner takes them
  std::uint64_t clock = 0;                                // labelled stretches of at least 0.6 s
  std::size_t max_speakers = kDefaultMostSpeakers;
  float threshold = 0.4f;
  bool count_given = false;
};

// speaker_set_new: an empty set. An expected count that is given and not 0 sets max_speakers to it, the threshold
// to 0.5 and count_given; otherwise (nothing, or 0) 8 speakers, threshold 0.4.
SpeakerSet speaker_set_new(std::optional<std::uint32_t> expected);

// float_total_less: a before b in the total order of floats (−NaN < −inf < … < −0 < +0 < … < +inf < +NaN).
bool float_total_less(float a, float b);

// label_of: slot + 1, saturating at the largest label.
Label label_of(std::size_t slot);

// live_count: the slots that are not vacant.
std::size_t live_count(const SpeakerSet& set);

// likeness: the cosine of a slot's sum with the unit embedding `e`: dot(sum, e) / |sum|; 0 for a sum of zeros.
float likeness(std::span<const float> sum, std::span<const float> e);

// slot_cosine: the cosine of two slots' sums; 0 when either is vacant or has only zeros.
float slot_cosine(const SpeakerSet& set, std::size_t a, std::size_t b);

// nearest_voice: the live slot with the greatest likeness to `e` (ties: the later slot) and that likeness;
// nullopt when no slot is live.
std::optional<std::pair<std::size_t, float>> nearest_voice(const SpeakerSet& set, std::span<const float> e);

// assign_voice: learns a stretch of `seconds` (at least 0.6) with embedding `e`: ticks the clock, recycles a weak
// stale speaker when the set is full and a long stretch matches nobody, joins the nearest speaker or starts a new
// one, merges clusters that became alike and, without a count, lets small silent speakers fade into their
// neighbours. Returns the stretch's label after all merges of the call; nullopt when no speaker exists and the
// stretch is too short (under 1.5 s) to start one.
std::optional<Label> assign_voice(SpeakerSet& set, std::span<const float> e, float seconds);

// merge_pass: merges slot `s` with the live slot most alike to it while that cosine reaches the threshold + 0.20
// (with a count) or + 0.15 (without), the higher slot into the lower each time. Returns the slot `s` ended in.
std::size_t merge_pass(SpeakerSet& set, std::size_t s);

// absorb_voice: merges live slot `v` into the live slot most alike to it (ties: the later; for an empty sum, the
// last live slot), then runs merge_pass from there. False (nothing changes) when `v` is vacant or alone.
bool absorb_voice(SpeakerSet& set, std::size_t v);

// merge_voice: vacates `from` into `to`: seconds and sums add, last_heard is the later of the two, and (from + 1,
// to + 1) is logged in merges. Nothing happens when `from` is already vacant.
void merge_voice(SpeakerSet& set, std::size_t from, std::size_t to);

}  // namespace tavro::speakers
