/*
 * Sorts voice vectors into speakers one at a time. Each speaker is a slot holding a weighted sum
 * of its vectors, its seconds and the tick it was last heard, kept in parallel arrays under the
 * same index. assign_voice may first fold a weak slot away, then adds the vector to the nearest
 * slot or appends a new one, and finally merges slots that have become alike. A merged slot is
 * emptied but never erased or reused, so indices and labels stay stable, and set.merges records
 * each move in order so that an earlier label can be followed to its successor.
 */
#include "speakers/cluster.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace tavro::speakers {
namespace {

// The total order of floats as integers: −NaN < −inf < ... < −0 < +0 < ... < +inf < +NaN.
std::int32_t order_key(float f) {
  const auto bits = std::bit_cast<std::int32_t>(f);
  // For a negative float the shift gives all ones, so the 31 lower bits flip and a larger
  // magnitude sorts lower: −0 (0x80000000) becomes −1, just below +0 at 0.
  return bits ^ ((bits >> 31) & 0x7fffffff);
}

// Elements beyond the shorter span count as 0, which matches how add_scaled lengthens a sum.
float dot(std::span<const float> a, std::span<const float> b) {
  const std::size_t n = std::min(a.size(), b.size());
  float sum = 0.0f;
  for (std::size_t i = 0; i < n; ++i) sum += a[i] * b[i];
  return sum;
}

float squares(std::span<const float> a) { return dot(a, a); }

bool live(const SpeakerSet& set, std::size_t slot) { return slot < set.voices.size() && set.voices[slot].has_value(); }

// Adds `weight` × `values` to `sum` element by element; a longer `values` lengthens the sum.
void add_scaled(std::vector<float>& sum, std::span<const float> values, float weight) {
  if (sum.size() < values.size()) sum.resize(values.size(), 0.0f);
  for (std::size_t i = 0; i < values.size(); ++i) sum[i] += weight * values[i];
}

// The live slot other than `v` most alike to it (ties: the later slot) with that cosine, among those whose cosine
// passes `accept`.
template <class Accept>
std::optional<std::pair<std::size_t, float>> most_alike(const SpeakerSet& set, std::size_t v, Accept accept) {
  std::optional<std::pair<std::size_t, float>> best;
  for (std::size_t t = 0; t < set.voices.size(); ++t) {
    if (t == v || !live(set, t)) continue;
    const float cosine = slot_cosine(set, v, t);
    if (!accept(cosine)) continue;
    if (!best || !float_total_less(cosine, best->second)) best = std::pair(t, cosine);
  }
  return best;
}

}  // namespace

bool float_total_less(float a, float b) { return order_key(a) < order_key(b); }

// An expected count of 0 is treated like no count at all.
SpeakerSet speaker_set_new(std::optional<std::uint32_t> expected) {
  SpeakerSet set;
  set.count_given = expected.has_value() && *expected != 0;
  set.max_speakers = set.count_given ? *expected : kDefaultMostSpeakers;
  set.threshold = set.count_given ? 0.5f : 0.4f;
  return set;
}

// Labels start at 1, which leaves 0 free to mean no slot; slots too large for the type share the
// highest label.
Label label_of(std::size_t slot) {
  constexpr auto kLast = std::numeric_limits<Label>::max();
  return slot >= kLast ? kLast : static_cast<Label>(slot + 1);
}

std::size_t live_count(const SpeakerSet& set) {
  return static_cast<std::size_t>(
      std::count_if(set.voices.begin(), set.voices.end(), [](const auto& voice) { return voice.has_value(); }));
}

// Divides by the length of `sum` only, so the result is a cosine just when `e` has unit length.
float likeness(std::span<const float> sum, std::span<const float> e) {
  const float length = squares(sum);
  if (length == 0.0f) return 0.0f;
  return dot(sum, e) / std::sqrt(length);
}

float slot_cosine(const SpeakerSet& set, std::size_t a, std::size_t b) {
  if (!live(set, a) || !live(set, b)) return 0.0f;
  const std::vector<float>& va = *set.voices[a];
  const std::vector<float>& vb = *set.voices[b];
  const float la = squares(va);
  const float lb = squares(vb);
  if (la == 0.0f || lb == 0.0f) return 0.0f;
  // Two separate roots keep the product la · lb, which could overflow or underflow, from being
  // formed.
  return dot(va, vb) / std::sqrt(lb) / std::sqrt(la);
}

std::optional<std::pair<std::size_t, float>> nearest_voice(const SpeakerSet& set, std::span<const float> e) {
  std::optional<std::pair<std::size_t, float>> best;
  for (std::size_t slot = 0; slot < set.voices.size(); ++slot) {
    if (!live(set, slot)) continue;
    const float like = likeness(*set.voices[slot], e);
    if (!best || !float_total_less(like, best->second)) best = std::pair(slot, like);
  }
  return best;
}

void merge_voice(SpeakerSet& set, std::size_t from, std::size_t to) {
  if (from == to || !live(set, from) || to >= set.voices.size()) return;
  std::vector<float> sum = std::move(*set.voices[from]);
  set.voices[from].reset();
  set.seconds[to] += set.seconds[from];
  set.seconds[from] = 0.0f;
  set.last_heard[to] = std::max(set.last_heard[to], set.last_heard[from]);
  if (set.voices[to]) add_scaled(*set.voices[to], sum, 1.0f);
  set.merges.emplace_back(label_of(from), label_of(to));
}

// Each merge shifts the sum and may bring another slot within the limit, so the search repeats
// from the surviving lower slot. Every round empties one slot, which ends the loop. Callers must
// go on with the returned slot, as `s` itself may be empty.
std::size_t merge_pass(SpeakerSet& set, std::size_t s) {
  for (;;) {
    if (!live(set, s)) return s;
    // Stricter than joining: 0.70 against 0.50 with a given count, 0.55 against 0.40 without.
    const float limit = set.threshold + (set.count_given ? 0.20f : 0.15f);
    auto partner = most_alike(set, s, [limit](float cosine) { return cosine >= limit; });
    if (!partner) return s;
    const std::size_t low = std::min(s, partner->first);
    const std::size_t high = std::max(s, partner->first);
    merge_voice(set, high, low);
    s = low;
  }
}

bool absorb_voice(SpeakerSet& set, std::size_t v) {
  if (!live(set, v)) return false;
  std::optional<std::size_t> target;
  // An empty sum has no direction to compare, so the last other live slot takes it.
  if (set.voices[v]->empty()) {
    for (std::size_t t = 0; t < set.voices.size(); ++t) {
      if (t != v && live(set, t)) target = t;
    }
  } else if (auto alike = most_alike(set, v, [](float) { return true; })) {
    target = alike->first;
  }
  if (!target) return false;
  merge_voice(set, v, *target);
  merge_pass(set, *target);
  return true;
}

std::optional<Label> assign_voice(SpeakerSet& set, std::span<const float> e, float seconds) {
  // Ages are counted in calls, including those that return no label.
  ++set.clock;
  const std::size_t live_slots = live_count(set);

  if (seconds >= kNewSpeakerShortest) {
    bool full = false;
    float weight_limit = 0.0f;
    std::uint64_t age_limit = 0;
    if (set.count_given) {
      full = live_slots >= set.max_speakers;
      weight_limit = 5.0f;
      // No unsigned age is below 0, so this limit excludes no slot.
      age_limit = 0;
    } else {
      std::size_t heavy = 0;
      for (std::size_t i = 0; i < set.voices.size(); ++i) {
        if (live(set, i) && set.seconds[i] >= 10.0f) ++heavy;
      }
      full = heavy >= 2;
      weight_limit = 10.0f;
      age_limit = kStaleTicks;
    }
    auto nearest = full ? nearest_voice(set, e) : std::nullopt;
    // Negated so that a NaN likeness also counts as unlike.
    if (nearest && !(nearest->second >= set.threshold)) {
      std::optional<std::size_t> weakest;
      for (std::size_t i = 0; i < set.voices.size(); ++i) {
        if (!live(set, i) || !(set.seconds[i] < weight_limit) || set.clock - set.last_heard[i] < age_limit) continue;
        if (!weakest || float_total_less(set.seconds[i], set.seconds[*weakest])) weakest = i;
      }
      if (weakest) absorb_voice(set, *weakest);
    }
  }

  // Caps the pull of one long vector on the sum; the slot's seconds still grow by the full length.
  const float weight = std::min(seconds, kMostWeight);
  // Searched again because an absorbed slot changes the sums and may have vanished itself.
  auto nearest = nearest_voice(set, e);
  bool join = false;
  if (nearest) {
    join = nearest->second >= set.threshold || seconds < kNewSpeakerShortest || live_count(set) >= set.max_speakers;
  } else if (seconds < kNewSpeakerShortest) {
    return std::nullopt;
  }
  std::size_t s = 0;
  if (join) {
    s = nearest->first;
    add_scaled(*set.voices[s], e, weight);
    set.seconds[s] += seconds;
    set.last_heard[s] = set.clock;
  } else {
    std::vector<float> sum;
    add_scaled(sum, e, weight);
    set.voices.emplace_back(std::move(sum));
    set.seconds.push_back(seconds);
    set.last_heard.push_back(set.clock);
    s = set.voices.size() - 1;
  }
  s = merge_pass(set, s);

  if (!set.count_given) {
    const std::size_t logged = set.merges.size();
    std::vector<std::size_t> faded;
    for (std::size_t i = 0; i < set.voices.size(); ++i) {
      if (i != s && live(set, i) && set.seconds[i] < 5.0f && set.clock - set.last_heard[i] >= kStaleTicks) {
        faded.push_back(i);
      }
    }
    for (std::size_t i : faded) absorb_voice(set, i);  // a slot vacated meanwhile is left alone
    // The absorptions may have merged `s` too, so the new log entries are replayed in order: with
    // s = 3 (label 4), entries 4→2 and 2→1 lead to slot 1, then slot 0, and label 1 is returned.
    for (std::size_t m = logged; m < set.merges.size(); ++m) {
      const auto [from, to] = set.merges[m];
      if (from == label_of(s) && to != 0) s = to - 1;
    }
  }
  return label_of(s);
}

}  // namespace tavro::speakers
