// The live notes thread ("tavro-notes"): it takes the finished lines and the other messages of the session's
// worker, runs a notes round whenever the keeper says one is due and the model is free, and sends the notes
// as events; at Stop it makes the final notes. Its model is the translation model it loads itself, or the
// device's model through a request function that its creator gives; with the latter it gives way to the
// captions while the busy test says so, and waits at most the keeper's final wait for them at the end.
//
//   auto notes = std::make_shared<LiveNotes>(NotesSetup{.load = {.translation = translation}});
//   services.notes = notes;                    // the start-up starts notes_thread_main when notes are asked for
//
// The thread owns its keeper and model; the events and the stop flag are shared with the session.
#pragma once

#include <chrono>
#include <functional>

#include "base/clock.h"
#include "engine/models/translation_model_load.h"
#include "engine/services/notes.h"
#include "engine/services/plain_requests.h"

namespace tavro::engine {

inline constexpr base::Duration kNotesPoll = std::chrono::milliseconds(200);
inline constexpr base::Duration kFinalWaitPoll = std::chrono::milliseconds(50);

// NotesSetup: how the thread obtains its model. With `device` set the rounds ask that function (8 lines,
// 256 tokens, at most 15 s of waiting for the final notes) and `busy` (may be empty: never) holds them back;
// without it the thread loads the session's translation model through `load` (24 lines, 700 tokens).
struct NotesSetup {
  TranslationLoadServices load;
  ModelFunction device;
  std::function<bool()> busy;
  base::Clock* clock = &base::system_clock();
};

class LiveNotes final : public Notes {
 public:
  explicit LiveNotes(NotesSetup setup) : setup_(std::move(setup)) {}

  // notes_thread_main: "notes-loading", then "notes-ready" or "notes-unavailable" with the reason (or
  // nothing and the end, without a model to load); lines are kept with or without a model; UpdateNow loads
  // again when there is none; Stop sends the final notes (empty without a model) and ends. It also ends when
  // the stop flag rises, every sender is gone, or a notes event cannot be sent.
  void notes_thread_main(NotesThreadInputs inputs) override;

 private:
  NotesSetup setup_;
};

}  // namespace tavro::engine
