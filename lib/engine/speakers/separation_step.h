// The separation step of a session that separates voices: every chunk of a turn's audio goes through the
// streaming voice separation, the work is timed against the chunk's own duration, and a share of the
// unseparated input (the separator's mix gain) is added back to the separated output.
//
//   auto mixed = separate_chunk(separator, chunk);       // separator: separate::VoiceSeparator
//   if (!mixed) report(mixed.error().message);          // "separation model failed: ..."
//   else recognize(*mixed);                              // possibly fewer samples than the chunk, at first
//   if (!separator.enabled) stop_separating();           // it could not keep up with the audio
//
// The input waits in the separator's delay ring until its separated samples come out, so that it stays
// exactly the separation's latency behind and each output sample is mixed with its own input sample.
#pragma once

#include <span>
#include <vector>

#include "base/clock.h"
#include "base/error.h"
#include "separate/separator.h"

namespace tavro::engine {

// separate_chunk: the separated samples that are ready (none while the separation's look-ahead fills), each
// plus mix × its input sample (0 once the ring is empty). Clears `separator.enabled` when the separation
// stops keeping up (separation_keeps_up). Fails with the separation's error (its display text as the
// message); the stream then starts afresh and the ring is emptied, so the next chunk lines up again. Input
// samples that are not finite count as 0, so the output is always finite for a finite mask.
[[nodiscard]] Result<std::vector<float>> separate_chunk(separate::VoiceSeparator& separator,
                                                        std::span<const float> samples,
                                                        base::Clock& clock = base::system_clock());

// mix_delayed_input: adds mix × the oldest sample of the separator's delay line (0 once the line is empty) to
// each of `separated` in order, taking one delayed sample per separated sample. separate_chunk mixes with it,
// and so does the flush at the end of a stretch, so that each output sample meets its own input sample.
void mix_delayed_input(separate::VoiceSeparator& separator, std::span<float> separated);

}  // namespace tavro::engine
