// Deferred thread starters: the start-up packs everything a later thread needs into a one-shot starter and
// hands it to the caption worker, which starts the thread when it wants it ("tavro-notes" when notes are
// taken, "tavro-others" when the other side's lines begin).
//
//   NotesStarter notes = notes_thread_starter(threads, notes_service, config, events, stop, kNotesPace);
//   auto started = notes.start();      // "failed to start the notes thread: ..." when refused
//   if (!started) throw_fault(started.error());   // fatal: the caption worker's guard reports it
//   feed(started->input);              // the notes thread's input; it ends when every sender is gone
//
// A starter starts its thread at most once; a second start fails with Internal "the thread was started
// already". Whoever starts it keeps (and at its end joins) the join handle.
#pragma once

#include <functional>
#include <memory>

#include "base/channel.h"
#include "base/error.h"
#include "base/thread.h"
#include "engine/event.h"
#include "engine/services/notes.h"
#include "engine/services/other_side.h"
#include "engine/session_config.h"
#include "engine/shared_values.h"
#include "engine/startup/engine_thread.h"
#include "engine/translation/restart/engine_slot.h"

namespace tavro::engine {

// NotesThread: a started notes thread and the sending end of its input.
struct NotesThread {
  base::Thread thread;
  base::Sender<NotesInput> input;
};

// DeferredStarter: a one-shot start of a thread whose state the starter already holds.
template <class Started>
class DeferredStarter {
 public:
  using Start = std::function<Result<Started>()>;

  DeferredStarter() = default;
  explicit DeferredStarter(Start start) : start_(std::move(start)) {}

  // start: the started thread; fails with the thread's sentence when its start is refused, and with Internal
  // "the thread was started already" after the first call (or for an empty starter).
  [[nodiscard]] Result<Started> start() {
    if (!start_) return fail(ErrorKind::Internal, "the thread was started already");
    Start once = std::move(start_);
    start_ = nullptr;
    return once();
  }

  // spent: true once started (or when empty).
  bool spent() const { return !start_; }

 private:
  Start start_;
};

using NotesStarter = DeferredStarter<NotesThread>;
using OthersStarter = DeferredStarter<base::Thread>;

// notes_thread_starter: a starter of "tavro-notes" running Notes::notes_thread_main with `config`, its pack,
// a new input channel, `events`, `stop` and `pace`; a refused start fails with "failed to start the notes
// thread: {error}".
NotesStarter notes_thread_starter(std::shared_ptr<ThreadStarter> threads, std::shared_ptr<Notes> notes,
                                  SessionConfig config, base::Sender<Event> events, SharedFlag stop, NotesPace pace);

// others_thread_starter: a starter of "tavro-others" running OtherSide::others_thread_main with its inputs;
// a refused start fails with "failed to start the thread for the other side's lines: {error}".
OthersStarter others_thread_starter(std::shared_ptr<ThreadStarter> threads, std::shared_ptr<OtherSide> others,
                                    SessionConfig config, base::Sender<Event> events,
                                    std::shared_ptr<SharedEngineSlot> engine_slot, SharedFlag stop);

}  // namespace tavro::engine
