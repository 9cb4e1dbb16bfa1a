/*
 * Decides whether the other side is speaking, first while an utterance grows and again when it
 * closes. Checks go out through spawn_reverse_check and come back through reverse_step, one at a
 * time in state.pending. A probe's outcome stays in last_result, where the final check may pick it
 * up by fingerprint. A heard other side sets last_heard, which opens the window that live probing
 * depends on, and three empty results close it again.
 */
#include "engine/other_side/probes.h"

#include <chrono>
#include <utility>

#include "engine/other_side/fingerprint.h"

namespace tavro::engine {
namespace {

constexpr auto kWindow = std::chrono::seconds(120);

CheckAnswer turns_answer(const ReverseCheck& state) {
  if (state.turns->mine.load()) return CheckAnswer::other_side(std::string(state.pack.source));
  return CheckAnswer::not_other_side();
}

}  // namespace

bool other_side_window_open(const ReverseCheck& state, base::SteadyTime now) {
  if (!state.last_heard) return false;
  // The cast drops the fraction before comparing: 119.999 s counts as 119 and is still inside,
  // 120.000 s is outside.
  return std::chrono::duration_cast<std::chrono::seconds>(now - *state.last_heard) < kWindow;
}

bool checks_paused(const ReverseCheck& state, base::SteadyTime now) {
  return state.paused_until && now < *state.paused_until;
}

bool probe_send(ReverseCheck& state, std::span<const float> samples) {
  // Forgotten before any refusal below, so even a call that sends nothing leaves no older result
  // from before it.
  state.last_result.reset();
  if (state.turns || state.pack_origin == PackOrigin::Found || state.runs_on != RunsOn::Gpu ||
      samples.size() < kCheckLeast || !state.queue.empty()) {
    return false;
  }
  // Only one job can be out, so a zero wait collects a finished one; if it is still running, this
  // probe is dropped rather than queued.
  if (state.pending) {
    reverse_step(state, base::Duration::zero());
    if (state.pending) return false;
  }
  const base::SteadyTime now = state.clock->now();
  if (checks_paused(state, now) || !other_side_window_open(state, now)) return false;
  if (!spawn_reverse_check(state, samples, now, false,
                           CheckPayload{CheckPayload::Probe{std::string(state.pack.source)}}, {}, false)) {
    return false;
  }
  // Marked once the job exists, because probe_live and probe_result_use recognise a probe by this
  // kind.
  state.pending->kind = PendingKind::Probe;
  return true;
}

bool probe_live(ReverseCheck& state, const GrowingStretch& utterance) {
  if (state.turns) return state.turns->mine.load();
  const base::SteadyTime now = state.clock->now();
  ProbeCache& cache = state.probe;
  if (state.pack_origin != PackOrigin::Found && state.runs_on == RunsOn::Gpu && other_side_window_open(state, now)) {
    const bool cached = cache.answer != 2 && cache.key == utterance.key;
    // While a probe is out or its result is kept, no second check starts; a new key gets false
    // until then, even if the cache holds a yes for the old one.
    if (state.last_result || (state.pending && state.pending->kind == PendingKind::Probe)) {
      return cached && cache.answer == 1;
    }
    // With 32000 samples cached, 55999 still repeat the answer and 56000 ask again.
    if (cached && utterance.samples.size() < cache.samples + kProbeAgain) return cache.answer == 1;
    const CheckAnswer answer = probe_check(state, utterance.samples, now, false);
    // NoCheck is stored as 0 just like a real no, so it too holds until enough new audio or a new
    // key arrives.
    const bool other_side = answer.kind == CheckAnswer::Kind::OtherSide;
    cache = ProbeCache{.key = utterance.key,
                       .samples = utterance.samples.size(),
                       .answer = other_side ? std::uint8_t{1} : std::uint8_t{0}};
    return other_side;
  }
  cache.answer = 2;
  return false;
}

CheckAnswer probe_check(ReverseCheck& state, std::span<const float> samples, base::SteadyTime now, bool final) {
  if (final) state.last_empty.reset();
  if (state.turns) return turns_answer(state);
  if (state.pack_origin == PackOrigin::Found) return CheckAnswer::not_other_side();
  if (state.runs_on != RunsOn::Gpu || samples.size() < kCheckLeast) return CheckAnswer::no_check();
  if (final) {
    if (std::optional<CheckAnswer> reused = probe_result_use(state, samples, now)) return std::move(*reused);
    if (state.pending && state.pending->kind != PendingKind::Queued) reverse_step(state, state.wait_limit);
    // A result collected for other audio must not linger, since probe_live starts no check while
    // one is kept.
    state.last_result.reset();
  }
  if (state.pending) {
    reverse_step(state, base::Duration::zero());
    if (state.pending) return CheckAnswer::no_check();
  }
  if (checks_paused(state, now)) return CheckAnswer::no_check();
  // Read after collecting, because a finished check can move last_heard.
  const bool window = other_side_window_open(state, now);
  if (!window && !check_budget_refill(state.budget, now)) return CheckAnswer::no_check();
  if (spawn_reverse_check(state, samples, now, !window, CheckPayload{CheckPayload::Plain{}}, {}, final)) {
    const bool wait = window || state.pack_origin == PackOrigin::OwnPair;
    return reverse_step(state, wait ? state.wait_limit : base::Duration::zero()).value_or(CheckAnswer::no_check());
  }
  DeviceCheck here = device_check_now(state, samples, now, final);
  // Charged by the time taken: a check of 0.2 s brings a level of 1.0 down to 0.8.
  if (!window) state.budget.level -= std::chrono::duration<double>(here.took).count();
  return std::move(here.answer);
}

CheckAnswer probe_final(ReverseCheck& state, std::span<const float> samples) {
  return probe_check(state, samples, state.clock->now(), true);
}

std::optional<CheckAnswer> probe_result_use(ReverseCheck& state, std::span<const float> samples, base::SteadyTime now) {
  const AudioFingerprint fingerprint = audio_fingerprint(samples);
  if (state.pending && state.pending->kind == PendingKind::Probe && state.pending->fingerprint == fingerprint) {
    const bool look_only = state.pack_origin != PackOrigin::OwnPair && !other_side_window_open(state, now);
    reverse_step(state, look_only ? base::Duration::zero() : state.wait_limit);
    // NoCheck, unlike nullopt, ends the caller's check here instead of letting it start another
    // one.
    if (state.pending) return CheckAnswer::no_check();
  }
  if (!state.last_result || state.last_result->fingerprint != fingerprint) return std::nullopt;
  return last_result_use(state);
}

CheckAnswer last_result_use(ReverseCheck& state) {
  LastProbe& kept = *state.last_result;
  const bool used_before = std::exchange(kept.used, true);
  if (used_before) {
    return kept.language ? CheckAnswer::other_side(*kept.language) : CheckAnswer::not_other_side();
  }
  if (kept.language) {
    // The window runs from the probe's finish, not from this use: finished at 100 s and used at
    // 110 s, it closes at 220 s.
    state.last_heard = kept.finished;
    state.empty_count = 0;
    return CheckAnswer::other_side(*kept.language);
  }
  if (!state.last_empty || *state.last_empty != kept.fingerprint) {
    // The third empty result with no hit in between closes the window and starts the count afresh.
    if (++state.empty_count == 3) {
      state.last_heard.reset();
      state.empty_count = 0;
    }
  }
  state.last_empty = kept.fingerprint;
  return CheckAnswer::not_other_side();
}

}  // namespace tavro::engine
