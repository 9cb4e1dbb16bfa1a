// The lines the live notes are made from, as the translation worker publishes them: each with its
// translation, who said it, whether it may open a new topic, and when it came. Lines whose words the
// recognizer was mostly unsure of, asides and lines heard while viewing never get here.
//
//   notes_line_add(record, NotesLine{.id = 7, .text = "Next, the budget.", .opens_topic = true, .at = now});
//
// Owned by the translation worker's thread; no lock.
#pragma once

#include <vector>

#include "engine/records/notes_content.h"

namespace tavro::engine {

// LiveNotesRecord: the lines not yet taken by a notes update, oldest first.
struct LiveNotesRecord {
  std::vector<NotesLine> lines;
};

// notes_line_add: appends `line`.
void notes_line_add(LiveNotesRecord& record, NotesLine line);

}  // namespace tavro::engine
