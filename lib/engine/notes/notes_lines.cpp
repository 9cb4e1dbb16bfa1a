/*
 * Appends a line at the record's end, moving its strings in.
 */
#include "engine/notes/notes_lines.h"

#include <utility>

namespace tavro::engine {

void notes_line_add(LiveNotesRecord& record, NotesLine line) { record.lines.push_back(std::move(line)); }

}  // namespace tavro::engine
