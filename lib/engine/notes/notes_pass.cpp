/*
 * Runs one keeper step at a single clock reading and returns a copy of the notes if that step
 * changed them.
 */
#include "engine/notes/notes_pass.h"

#include <utility>

namespace tavro::engine {

std::optional<LiveNotes> notes_pass(NotesKeeper& keeper, NotesStepOptions options, const base::Clock& clock) {
  const base::SteadyTime now = clock.now();
  // Overwrites the caller's value; with 0, 1 or 2 passes done the step is early.
  options.early_pass = keeper.passes_done() < kEarlyNotesPasses;
  const NotesStepOutcome outcome = keeper.notes_step(now, options);
  const auto* answer = std::get_if<NotesStepAnswer>(&outcome);
  if (answer == nullptr || !answer->changed) return std::nullopt;
  return keeper.notes();
}

}  // namespace tavro::engine
