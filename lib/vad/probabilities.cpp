/*
 * Keeps a bounded queue of frame probabilities along with the sample position of its oldest entry,
 * and finds pauses by walking the queue from that position. Both searches gather runs of low
 * frames in the same way but differ in which runs they accept and which one wins.
 */
#include "vad/probabilities.h"

#include <algorithm>

#include "vad/units.h"

namespace tavro::vad {

void ProbabilityRing::push(float probability) {
  if (values_.size() >= kProbabilityFrames) {
    values_.pop_front();
    // Moves with the removal, otherwise every stored frame would be placed one frame too early.
    first_frame_sample_ += kFrameSamples;
  }
  values_.push_back(probability);
}

void ProbabilityRing::clear() {
  values_.clear();
  first_frame_sample_ = 0;
}

std::optional<std::uint64_t> ProbabilityRing::longest_pause(std::uint64_t from, std::uint64_t to, float low) const {
  bool found = false;
  std::uint64_t best_begin = 0;
  std::uint64_t best_length = 0;
  auto consider = [&](std::uint64_t begin, std::uint64_t end) {
    const std::uint64_t length = end - begin;
    // Overlapping the range is enough, and the length is not clipped to it, so the returned middle
    // can lie outside [from, to].
    if (length < kMinPauseSamples || begin >= to || end <= from) return;
    if (!found || length > best_length) {
      found = true;
      best_begin = begin;
      best_length = length;
    }
  };
  bool in_run = false;
  std::uint64_t run_begin = 0;
  std::uint64_t at = first_frame_sample_;
  for (float p : values_) {
    if (p < low) {
      if (!in_run) run_begin = at;
      in_run = true;
    } else if (in_run) {
      consider(run_begin, at);
      in_run = false;
    }
    at += kFrameSamples;
  }
  // The loop closes a run only at a louder frame, so one reaching the newest frame is considered
  // here.
  if (in_run) consider(run_begin, at);
  if (!found) return std::nullopt;
  return best_begin + best_length / 2;
}

std::optional<std::uint64_t> ProbabilityRing::pause_in_range(std::uint64_t from, std::uint64_t to, std::uint64_t least,
                                                             float low) const {
  const std::uint64_t need = std::max(least, kMinPauseSamples);
  std::optional<std::uint64_t> middle;
  bool in_run = false;
  std::uint64_t run_begin = 0;
  std::uint64_t at = first_frame_sample_;
  for (float p : values_) {
    if (p < low) {
      if (!in_run) run_begin = at;
      in_run = true;
    } else if (in_run) {
      // Later matches overwrite earlier ones, so the newest wins even if shorter. A run from 512
      // to 2048 gives 1280.
      if (at - run_begin >= need && run_begin >= from && at <= to) middle = run_begin + (at - run_begin) / 2;
      in_run = false;
    }
    at += kFrameSamples;
  }
  return middle;
}

}  // namespace tavro::vad
