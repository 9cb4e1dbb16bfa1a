// Turn probes: finding a change of speaker at one microphone by listening. The probe looks for a pause in the
// middle of the buffered audio and identifies the language on both sides of it; a different language after
// the pause than before is a `TurnChange`. The caller keeps the probe list for one session, so that each
// pause is asked about at most twice: once early, and once more when at least 3 s of audio follow it, unless
// the first probe already heard a confident language after it.
//
//   std::vector<TurnProbe> probes;  // the caller's, for the session
//   ProbeBuffer buffer{.samples = held, .start = held_start};
//   if (auto change = turn_probe(probes, recognizer, buffer, pauses)) cut_at(change->at);
//
// Runs on the caller's thread, which uses the recogniser exclusively during the call.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "asr/recognizer.h"
#include "engine/stretches/cut_points.h"

namespace tavro::engine {

// ProbeBuffer: the buffered audio, 16 kHz, whose first sample sits at `start` in the session's stream.
struct ProbeBuffer {
  std::span<const float> samples;
  std::uint64_t start = 0;
};

// TurnProbe: a pause that was probed, at its absolute sample position; `settled` once it will not be probed
// again.
struct TurnProbe {
  std::uint64_t at = 0;
  bool settled = false;

  friend bool operator==(const TurnProbe&, const TurnProbe&) = default;
};

// TurnChange: the base codes heard before and after the pause at `at` (the middle of its quiet run).
struct TurnChange {
  std::string before;
  std::string after;
  std::uint64_t at = 0;

  friend bool operator==(const TurnChange&, const TurnChange&) = default;
};

// confident_base_language: the guess's base code (asr::language_base); none when there is no guess or its
// probability is below 0.8.
std::optional<std::string> confident_base_language(const std::optional<asr::LanguageGuess>& guess);

// turn_probe: drops the probes whose pause left the buffer, then, for a buffer of at least 3 s, probes the
// newest pause of at least 0.4 s lying 1.5 s or more inside both ends. A recogniser error, no guess or a guess
// below 0.8 answers none, as do equal languages on both sides (the pause is settled then).
std::optional<TurnChange> turn_probe(std::vector<TurnProbe>& probes, asr::Recognizer& recognizer,
                                     const ProbeBuffer& buffer, const Pauses& pauses);

// turn_probe_any_pause: the same, looking again for a pause of at least 0.2 s when there is none of 0.4 s.
std::optional<TurnChange> turn_probe_any_pause(std::vector<TurnProbe>& probes, asr::Recognizer& recognizer,
                                               const ProbeBuffer& buffer, const Pauses& pauses);

// has_inner_pause: the buffer holds at least 3 s and a pause of at least 0.4 s lying 1.5 s or more inside
// both ends.
bool has_inner_pause(const ProbeBuffer& buffer, const Pauses& pauses);

}  // namespace tavro::engine
