// Voice changes inside a closed stretch: two people may have spoken one after the other in one stretch of
// speech. The loop looks for a quiet point well inside it, splits the audio there and asks the speakers thread
// whether the voices on the two sides differ; it cuts the stretch there only on a yes that comes in time.
//
//   const base::SteadyTime deadline = voice_change_deadline(clock);
//   VoiceChange change = speaker_change_cut(samples, start, detector_pauses(detector), speakers, deadline, clock);
//   if (change.changed) split_at(change.cut);
//
// Runs on the listening thread and blocks it until the answer or the deadline at most.
#pragma once

#include <cstdint>
#include <span>

#include "base/channel.h"
#include "base/clock.h"
#include "engine/services/speakers.h"
#include "engine/stretches/cut_points.h"

namespace tavro::engine {

// VoiceChange: whether the voice changes, and at which sample position (meaningful only when it does).
struct VoiceChange {
  bool changed = false;
  std::uint64_t cut = 0;
  friend bool operator==(const VoiceChange&, const VoiceChange&) = default;
};

// voice_change_deadline: 400 ms after now: how long a closed stretch may wait for the speakers' answer.
base::SteadyTime voice_change_deadline(base::Clock& clock);

// speaker_change_cut: for a stretch of at least 38,400 samples starting at sample `start`: the last quiet
// point of at least 4,800 samples between 19,200 samples after its start and 19,200 before its end; the
// audio before and after it goes to the speakers thread (SpeakerRequest::SplitCheck) and its answer is awaited
// until `deadline`. A yes gives the cut there. Otherwise a second, earlier quiet point is tried (without
// asking when the deadline has passed). No quiet point, a failed send, a late, missing or negative answer:
// no change.
VoiceChange speaker_change_cut(std::span<const float> samples, std::uint64_t start, const Pauses& pauses,
                               base::Sender<SpeakerRequest>& speakers, base::SteadyTime deadline, base::Clock& clock);

}  // namespace tavro::engine
