// Deferred thread starters: the start-up packs everything a later thread needs into a one-shot starter and
// hands it to the caption worker, which starts the thread when it wants it ("tavro-notes" when notes are
// taken, "tavro-others" when the other side's lines begin) on the receiving end of a channel it made itself.
//
//   NotesStarter notes = notes_thread_starter(threads, notes_service, config, events, stop, kNotesPace);
//   auto [input, input_rx] = base::unbounded_channel<NotesInput>();
//   (void)input.send(NotesInput{NotesInput::GlossaryText{glossary_text}});   // what the thread reads first
//   auto thread = notes.start(std::move(input_rx));   // "failed to start the notes thread: ..." when refused
//   if (!thread) return end_with(thread.error());      // fatal to the caller
//   // the thread ends when every sender of its input is gone; join `*thread` after dropping `input`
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
#include "engine/services/deferred_start.h"
#include "engine/services/model_hold.h"
#include "engine/services/notes.h"
#include "engine/services/other_side.h"
#include "engine/session_config.h"
#include "engine/shared_values.h"
#include "engine/threads/engine_thread.h"

namespace tavro::engine {

// notes_thread_starter: a starter of "tavro-notes" running Notes::notes_thread_main with `config`, its pack,
// the input it is started on, `events`, `stop` and `pace`; a refused start fails with "failed to start the
// notes thread: {error}".
NotesStarter notes_thread_starter(std::shared_ptr<ThreadStarter> threads, std::shared_ptr<Notes> notes,
                                  SessionConfig config, base::Sender<Event> events, SharedFlag stop, NotesPace pace);

// others_thread_starter: a starter of "tavro-others" running OtherSide::others_thread_main with its inputs and
// the input it is started on; a refused start fails with "failed to start the thread for the other side's
// lines: {error}".
OthersStarter others_thread_starter(std::shared_ptr<ThreadStarter> threads, std::shared_ptr<OtherSide> others,
                                    SessionConfig config, base::Sender<Event> events,
                                    std::shared_ptr<TranslationModelHold> model_hold, SharedFlag stop);

}  // namespace tavro::engine
