#include "engine/other_side/turn_steps.h"

#include <algorithm>
#include <chrono>

#include "engine/other_side/probes.h"
#include "engine/shared_mic/language_match.h"

namespace tavro::engine {
namespace {

enum class StepMode { AnyPause, Strict, Windowed };

// ends_match: the guess for `samples` names `language` at 0.8.
bool ends_match(asr::Recognizer& model, std::span<const float> samples, std::string_view language) {
  auto guess = model.detect_language(samples);
  return guess && *guess && language_matches(**guess, language, kLanguageSure);
}

std::optional<TurnChange> turn_step(ReverseCheck& state, std::vector<TurnProbe>& probes, const ProbeBuffer& buffer,
                                    const Pauses& pauses, StepMode mode) {
  const base::SteadyTime t0 = state.clock->now();
  if (state.turns || state.pack_origin == PackOrigin::Found) return std::nullopt;
  if (mode == StepMode::Windowed) {
    if (state.runs_on != RunsOn::Gpu || checks_paused(state, t0)) return std::nullopt;
    if (state.pending) {
      const bool look_only = state.pending->kind == PendingKind::Queued;
      const std::optional<CheckAnswer> answer =
          reverse_step(state, look_only ? base::Duration::zero() : state.wait_limit);
      if (!answer && state.pending) return std::nullopt;
    }
    if (!other_side_window_open(state, state.clock->now())) return std::nullopt;
  } else if (state.pending) {
    const std::optional<CheckAnswer> answer = reverse_step(state, kWaitWithoutLimit);
    if (!answer && state.pending) return std::nullopt;
  }
  if (state.pending) return std::nullopt;  // the model is still away

  const base::SteadyTime t1 = state.clock->now();
  std::optional<TurnChange> change = mode == StepMode::AnyPause
                                         ? turn_probe_any_pause(probes, *state.model, buffer, pauses)
                                         : turn_probe(probes, *state.model, buffer, pauses);
  std::optional<TurnChange> answer;
  if (change) {
    const std::string_view own = state.pack.source;
    if (change->before == own || change->after == own) {
      const std::uint64_t into = change->at > buffer.start ? change->at - buffer.start : 0;
      const std::size_t head = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.samples.size(), into));
      const std::span<const float> part =
          change->after == own ? buffer.samples.subspan(head) : buffer.samples.first(head);
      if (language_at_ends(*state.model, part, own)) answer = std::move(change);
    }
  }
  const base::Duration took = state.clock->now() - t1;
  checks_pause_after(state, t0, took);
  if (answer) {
    state.last_heard = t0 + took;
    state.empty_count = 0;
  }
  return answer;
}

}  // namespace

std::optional<TurnChange> reverse_turn_step(ReverseCheck& state, std::vector<TurnProbe>& probes,
                                            const ProbeBuffer& buffer, const Pauses& pauses) {
  return turn_step(state, probes, buffer, pauses, StepMode::AnyPause);
}

std::optional<TurnChange> reverse_turn_step_strict(ReverseCheck& state, std::vector<TurnProbe>& probes,
                                                   const ProbeBuffer& buffer, const Pauses& pauses) {
  return turn_step(state, probes, buffer, pauses, StepMode::Strict);
}

std::optional<TurnChange> reverse_turn_probe(ReverseCheck& state, std::vector<TurnProbe>& probes,
                                             const ProbeBuffer& buffer, const Pauses& pauses) {
  return turn_step(state, probes, buffer, pauses, StepMode::Windowed);
}

bool language_at_ends(asr::Recognizer& model, std::span<const float> part, std::string_view language) {
  if (part.size() <= kTurnEnd) return true;
  return ends_match(model, part.first(kTurnEnd), language) && ends_match(model, part.last(kTurnEnd), language);
}

}  // namespace tavro::engine
