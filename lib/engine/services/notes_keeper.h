// What the translation worker uses of the live notes work when it keeps the notes itself (no "tavro-notes"
// thread runs): the notes state with its inputs (the lines, the translator, the glossary) behind one step.
// The notes work owns how a step asks the model and applies the answer; this is the least the worker needs.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "base/clock.h"
#include "engine/services/notes_content.h"
#include "translate/model.h"

namespace tavro::engine {

// NotesStepOptions: the request options of one step.
struct NotesStepOptions {
  bool early_pass = false;     // one of the session's first passes: the step gives way to more kinds of work
  translate::StopTest cancel;  // may be empty; true ends the step as cancelled
};

// NotesStepOutcome: a step that was cancelled, or one that answered (changed: the notes differ now; texts:
// the messages the step produced, the caller's to drop).
struct NotesStepCancelled {};
struct NotesStepAnswer {
  bool changed = false;
  std::vector<std::string> texts;
};
using NotesStepOutcome = std::variant<NotesStepCancelled, NotesStepAnswer>;

class NotesKeeper {
 public:
  virtual ~NotesKeeper() = default;

  // passes_done: the notes steps that ran to an answer in this session.
  virtual std::uint32_t passes_done() const = 0;

  // notes_step: one notes round at `now` with `options`.
  virtual NotesStepOutcome notes_step(base::SteadyTime now, const NotesStepOptions& options) = 0;

  // notes: a copy of the notes as they stand.
  virtual LiveNotes notes() const = 0;
};

}  // namespace tavro::engine
