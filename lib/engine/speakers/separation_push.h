// Driving the streaming voice separation: a push hands the stream one block and returns what it finished; a
// finish flushes it at the end of a stretch so that every pushed sample comes out. Both leave the stream in its
// starting state (1,486 zeros of lead-in, both counts 0) after a failure and after a finish, so that the next
// block starts a fresh stream and the caller needs no clean-up of its own. The session's separation step and the
// other side's recognizer drive their streams through these.
//
//   auto ready = separation_push(stream, block);     // possibly none while the look-ahead fills
//   if (!ready) log_line("separate", ready.error().display());   // the block's audio is lost
//   auto rest = separation_finish(stream);           // at most what was still owed
//
// The stream belongs to the thread that pushes into it; no locks.
#pragma once

#include <span>
#include <vector>

#include "separate/stream.h"

namespace tavro::engine {

// separation_push: pushes `block` (separate::separation_step, which counts it in samples_in) and returns the
// separated samples it finished, possibly none. Fails with the step's error, the stream reset and the block's
// audio dropped.
[[nodiscard]] separate::SeparateResult<std::vector<float>> separation_push(separate::SeparationStream& stream,
                                                                           std::span<const float> block);

// separation_finish: the samples still owed (samples_in − samples_out, none when nothing is owed, and then no
// step runs), through separate::separation_flush, which stops a stream that no longer releases samples; the
// stream is reset either way. Fails with the flush's error; what it had produced is dropped. `push` stands in for
// the stream's own push in tests (separate::FlushPush).
[[nodiscard]] separate::SeparateResult<std::vector<float>> separation_finish(separate::SeparationStream& stream,
                                                                             separate::FlushPush push = nullptr);

}  // namespace tavro::engine
