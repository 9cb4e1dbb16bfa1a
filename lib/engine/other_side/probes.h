// The other side's probes: while someone speaks, is it the other side? A live probe job goes out for a
// growing utterance and its result is kept (last_result); the answer for one utterance is cached until 1.5 s
// more audio or a new key; the final check when the utterance closes reuses an identical probe instead of
// checking again. Live probes work only on the GPU asked for, within 120 s of the other side last heard and
// while checks are not paused.
//
//   if (probe_live(state, {.samples = grown, .key = stretch_key})) hold_partial();
//   CheckAnswer answer = probe_final(state, closed);
//
// All on the listening thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "base/clock.h"
#include "engine/other_side/check_job.h"
#include "engine/other_side/reverse_check.h"

namespace tavro::engine {

inline constexpr std::uint64_t kProbeAgain = 24000;  // 1.5 s more audio asks again

// GrowingStretch: a growing stretch as the session loop gives it: its samples and its key.
struct GrowingStretch {
  std::span<const float> samples;
  std::uint64_t key = 0;
};

// other_side_window_open: the other side was heard fewer than 120 whole seconds before `now`.
bool other_side_window_open(const ReverseCheck& state, base::SteadyTime now);

// checks_paused: `now` lies before paused_until.
bool checks_paused(const ReverseCheck& state, base::SteadyTime now);

// probe_send: sends a live probe job for a growing utterance of at least 1 s, with nothing queued, nothing
// out (after looking), not paused and the window open; forgets the last probe's result first.
bool probe_send(ReverseCheck& state, std::span<const float> samples);

// probe_live: `mine` with turns; within the window the cached answer for the key, or a fresh probe_check
// stored in the cache; outside it (or on the CPU, or for a found pack) false, and the cache emptied.
bool probe_live(ReverseCheck& state, const GrowingStretch& utterance);

// probe_check: the answer for `samples` now. Turns and a found pack answer at once; on the CPU or under 1 s,
// NoCheck. A final check reuses an identical probe, else waits for an out probe and forgets its result.
// Outside the window the check spends the budget; a job that went out is waited for up to wait_limit within
// the window or for the own pair, else only looked at.
CheckAnswer probe_check(ReverseCheck& state, std::span<const float> samples, base::SteadyTime now, bool final);

// probe_final: probe_check with `final` set, now.
CheckAnswer probe_final(ReverseCheck& state, std::span<const float> samples);

// probe_result_use: the final check's reuse of the last probe's result for the same audio, collecting a live
// probe out on it first (NoCheck while it is still out). None when there is nothing to reuse.
std::optional<CheckAnswer> probe_result_use(ReverseCheck& state, std::span<const float> samples, base::SteadyTime now);

// last_result_use: uses the kept probe result (it must exist). The first use records it as a finished
// check would (an empty result counts once per audio); later uses only repeat its answer.
CheckAnswer last_result_use(ReverseCheck& state);

}  // namespace tavro::engine
