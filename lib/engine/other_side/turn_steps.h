// The other side's turn steps: a change of language at a pause in the buffered audio (engine/face_to_face/
// turn_probe.h), confirmed when the side that should be the other side's language holds it at both ends.
// A confirmed change marks the other side heard; a step slower than 1.5 s on the GPU pauses checks for 20 s.
//
//   if (auto change = reverse_turn_probe(state, probes, buffer, pauses)) cut_at(change->at);
//
// All on the listening thread; the check model is used here, after any pending job is back.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "asr/recognizer.h"
#include "engine/face_to_face/turn_probe.h"
#include "engine/other_side/reverse_check.h"
#include "engine/stretches/cut_points.h"

namespace tavro::engine {

inline constexpr std::size_t kTurnEnd = 48000;  // 3 s: a part this short confirms without identification

// reverse_turn_step: after any pending job, turn_probe_any_pause with the check model; the change when its
// confirmed side is the other side's language. None with turns or a found pack.
std::optional<TurnChange> reverse_turn_step(ReverseCheck& state, std::vector<TurnProbe>& probes,
                                            const ProbeBuffer& buffer, const Pauses& pauses);

// reverse_turn_step_strict: the same with turn_probe (pauses of at least 0.4 s only).
std::optional<TurnChange> reverse_turn_step_strict(ReverseCheck& state, std::vector<TurnProbe>& probes,
                                                   const ProbeBuffer& buffer, const Pauses& pauses);

// reverse_turn_probe: reverse_turn_step_strict only on the GPU asked for, not paused, with no job left out
// after a short wait, and within 120 s of the other side last heard.
std::optional<TurnChange> reverse_turn_probe(ReverseCheck& state, std::vector<TurnProbe>& probes,
                                             const ProbeBuffer& buffer, const Pauses& pauses);

// language_at_ends: a part of at most 3 s confirms at once; a longer one when its first and its last 3 s are
// both identified as `language` at 0.8.
bool language_at_ends(asr::Recognizer& model, std::span<const float> part, std::string_view language);

}  // namespace tavro::engine
