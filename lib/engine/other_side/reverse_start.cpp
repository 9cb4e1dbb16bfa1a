/*
 * Places the check model on its own thread and sends the resulting state through a channel whose
 * receiver goes back to the caller. If the thread cannot start, the placement runs on the caller's
 * thread and the answer is Ready or Off. Each way out clears the loading mark.
 */
#include "engine/other_side/reverse_start.h"

#include <utility>

#include "engine/other_side/hand_over.h"
#include "engine/threads/thread_names.h"

namespace tavro::engine {
namespace {

// Does nothing without a mark or without a slot in it.
void clear_mark(const std::optional<LoadingMark>& mark) {
  if (mark && mark->slot) claim_clear(*mark->slot, mark->id);
}

}  // namespace

ReverseStart start_reverse_thread(std::optional<CheckOption> option, std::optional<OtherSidePack> pack, bool check_on,
                                  const runtime::Accelerator& requested, bool keep_on_gpu, base::Sender<Event> events,
                                  std::shared_ptr<WhisperSlot> shared, std::optional<LoadingMark> mark,
                                  ReverseThreadEnv env) {
  if (!pack || !option || !check_on) {
    clear_mark(mark);
    return {ReverseStart::Off{}};
  }
  auto [sender, receiver] = base::unbounded_channel<ReverseResult>();
  std::shared_ptr<ThreadStarter> threads = env.threads ? env.threads : system_thread_starter();
  // The inputs are captured by copy, all but the sender, so they are still intact for the
  // placement below if the thread fails to start.
  ThreadBody body = [option, pack, requested, keep_on_gpu, events, shared, sender = std::move(sender), mark,
                     place = env.place]() mutable {
    ReverseResult state =
        place_check_model(option, pack, true, requested, keep_on_gpu, events, std::nullopt, shared, place);
    auto sent = sender.send(std::move(state));
    if (!sent && sent.error()) reverse_hand_over(*sent.error());  // the session has gone
    // Cleared only after the send, so the mark stands until the state is delivered or handed over.
    clear_mark(mark);
  };
  auto started = start_thread_let_run(*threads, kReverseThread, std::move(body));
  if (started) {
    return {ReverseStart::Loading{.receiver = std::move(receiver), .requested = requested}};
  }
  // The placement runs here instead, with the same inputs.
  ReverseResult state =
      place_check_model(option, pack, true, requested, keep_on_gpu, events, std::nullopt, shared, env.place);
  clear_mark(mark);
  if (!state) return {ReverseStart::Off{}};
  return {ReverseStart::Ready{.state = std::move(state)}};
}

}  // namespace tavro::engine
