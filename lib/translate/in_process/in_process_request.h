// One chat request to a model opened in this process, on a worker thread of its own.
//
// Each request starts a thread "tavro-translate-in-app" that runs one generation and sends the answer's pieces
// and its one result back over two channels; the requesting thread keeps the clock. It forwards the pieces,
// asks the caller whether to cancel, and gives up at the deadline, when the engine stops the model, or when
// the model has stopped showing life: a model that stays silent through the deadline, three more seconds
// and a grace of the stall limit (clamped to 2-30 s) is declared stuck, which records "stopped-answering"
// for the rest of the run and stops the model. The worker is never joined: a request that gives up leaves it
// to end on its own, and drops its result.
//
//   InProcessOutcome outcome = in_process_request(*worker, 20s, 20s, messages, 300, never, show_piece);
//   if (outcome.kind == InProcessOutcome::Kind::TimedOut) retry_later();
//   else if (outcome.result && *outcome.result) show(**outcome.result);
//
// Any thread; several requests may run at once on one handle (the model runs their generations one at a
// time). `should_cancel` and `on_piece` are only called on the requesting thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>

#include "base/clock.h"
#include "translate/in_process/in_process_handle.h"
#include "translate/model.h"

namespace tavro::translate {

// The requesting thread's longest wait between two looks at the worker, the caller and the clock.
inline constexpr std::chrono::milliseconds kInProcessPoll{20};
// How long a request still waits for a result after its deadline or stall.
inline constexpr std::chrono::seconds kInProcessLateResult{3};

// InProcessOutcome: a finished request's `result` (an answer, no answer when it was cancelled or its stop
// test ended it, or an error), or one of the two outcomes that mean the model did not answer in time.
struct InProcessOutcome {
  enum class Kind {
    Finished,  // `result` holds the outcome
    TimedOut,  // the deadline or the stall limit passed while the model still showed life
    Stuck,     // the model stayed silent past the grace: it was declared stuck and stopped
  };
  Kind kind = Kind::Finished;
  Generated result;
};

// in_process_request: runs `messages` (copied) on the handle's model with at most `max_tokens` tokens, the
// calling thread's adapter-off flag carried to the worker. Time-out `timeout`, stall limit `stall`; both
// timed on the handle's runtime clock. Returns:
//  - Finished with the model's result (its pieces passed to `on_piece` in order first);
//  - Finished with no answer at once, without a thread, when `should_cancel` already says yes; once it says
//    yes later the worker is told to stop and the request returns what the worker sends;
//  - Finished with in_process_model_get's error when the model has been stopped, with Stopped when it is
//    stopped while the request waits (the worker is listed as abandoned), with Request "translation in this
//    process ended without an answer" when the worker ended without a result, and with Request "cannot start
//    a request: {reason}" when no thread could be started;
//  - TimedOut after the deadline (or the stall limit with silence) when the model still showed life within
//    `stall`, or gave a result within the late window (no answer instead when the caller had cancelled; a
//    late answer is dropped);
//  - Stuck when the model stayed silent; the handle is then stopped.
InProcessOutcome in_process_request(InProcessHandle& handle, base::Duration timeout, base::Duration stall,
                                    std::span<const ChatMessage> messages, std::int32_t max_tokens,
                                    const StopTest& should_cancel, const PieceCallback& on_piece);

}  // namespace tavro::translate
