#include "engine/captions/caption_worker.h"

#include <utility>

#include "engine/captions/caption_commands.h"
#include "engine/captions/stop_gate.h"
#include "engine/threads/role_guard.h"
#include "engine/threads/thread_names.h"

namespace tavro::engine {
namespace {

// going_on: whether the loop goes on after a command; a thread that could not start ends the session as a
// failure of this worker would.
bool going_on(const Result<bool>& handled, base::Sender<Event>& events, const SharedFlag& stop) {
  if (handled) return *handled;
  raise_flag(stop);
  (void)events.send(session_failure(internal_error_text(kCaptionsRole, handled.error().message)));
  return false;
}

}  // namespace

void LiveCaptionWorker::caption_worker_run(base::Receiver<Command> work,
                                           std::optional<base::Receiver<SpeakerUpdate>> speaker_labels,
                                           bool naming_voices, bool naming_names, CaptionContext context,
                                           base::Sender<Event> events, SharedFlag stop) {
  CaptionWork state(std::move(context), std::move(speaker_labels), naming_voices, naming_names, clock_);
  CaptionStopGate gate;
  while (!flag_is_set(stop)) {
    auto received = work.recv_for(kCaptionReceiveWait, clock_);
    if (!received && received.error() == base::RecvError::Closed) break;
    if (received && !caption_stop_gate(gate, *received, events, clock_.now())) {
      if (!going_on(caption_handle(std::move(*received), state, events, clock_), events, stop)) break;
    }
    if (stop_gate_due(gate, clock_.now())) {
      gate.fired = true;
      if (!going_on(caption_handle(Command::Finish{}, state, events, clock_), events, stop)) break;
    }
  }
  caption_links_close(state.context.others, state.notes);
}

}  // namespace tavro::engine
