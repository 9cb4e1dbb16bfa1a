// The meeting's marked moments: marking a line, labelling and unmarking it on the meeting record, the pages'
// four commands over them, the list sent to every window ("marks") and the mark shortcut's way to the window
// on screen ("mark-moment").
//
//   auto marked = notes_mark_moment(meeting_notes(app), std::nullopt, base::wall_ms(app.clock()));   // the
//   newest line if (!marked) ...;                      // "nothing" or "full" marks_emit(app);                       //
//   {"marks": notes_marks(app)} to every window
//
// A mark keeps the time it was made ({"at", "label"}, the label "" when none); marks of lines still being
// spoken wait in the list until their line is final. The record's operations hold its lock for their whole run,
// the saved-notes file's rewrite included (only while saving). Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/error.h"
#include "core/records/command_handlers.h"
#include "core/records/guarded.h"
#include "meeting/record/meeting_notes.h"
#include "meeting/record/notes_record.h"

namespace tavro::app::core {
class App;
}

namespace tavro::app::meeting {

// The refusals of mark_moment: the viewing profile, no live session, no line to mark, 500 marks already.
inline constexpr std::string_view kMarkViewing = "viewing";
inline constexpr std::string_view kMarkNoMeeting = "no-meeting";
inline constexpr std::string_view kMarkNothing = "nothing";
inline constexpr std::string_view kMarksFull = "full";

// MarkedMoment: the marked line and what to send once the record's lock is let go ("notes-saving" after a
// failed rewrite; the marks are always due).
struct MarkedMoment {
  std::uint64_t id = 0;
  NotesEvents events;
};

// notes_mark_moment: marks the line `id` (a final line or the line being drafted, else NotFound kMarkNothing),
// without one the newest final line (none: kMarkNothing). A line marked already keeps its time and label and
// is answered again. A new mark past kNotesMarksMax is refused (Unavailable kMarksFull), nothing changed; else
// it is stored {"at": now_ms, "label": ""} and, when its line is final, the saved-notes file is rewritten.
[[nodiscard]] Result<MarkedMoment> notes_mark_moment(core::Guarded<MeetingNotesState>& record,
                                                     std::optional<std::uint64_t> id, std::uint64_t now_ms);

// notes_label_mark: the mark of `id` takes mark_label_of(label) when that differs from its label; then the
// file is rewritten and `marks_due` is set. A line without a mark, or the same label, changes nothing.
NotesEvents notes_label_mark(core::Guarded<MeetingNotesState>& record, std::uint64_t id, std::string_view label,
                             std::uint64_t now_ms);

// notes_unmark: removes the mark of `id`, rewrites the file and sets `marks_due`; nothing without a mark.
NotesEvents notes_unmark(core::Guarded<MeetingNotesState>& record, std::uint64_t id, std::uint64_t now_ms);

// marks_emit: "marks" with {"marks": notes_marks} to every window.
void marks_emit(core::App& app);

// mark_moment_command: refuses kMarkViewing in the profile "viewing" and kMarkNoMeeting without a live
// session; else notes_mark_moment at the App's wall time, the marks sent to every window, and
// {"id", "marks"} answered.
[[nodiscard]] core::CommandResult mark_moment_command(core::App& app, std::optional<std::uint64_t> id);

// mark_shortcut_action: the global shortcut mark_moment: nothing in the profile "viewing" or without a live
// session, else "mark-moment" to the window main_window names, which marks what it shows.
void mark_shortcut_action(core::App& app);

// marks_commands_add: mark_moment, label_moment, unmark_moment (each answering the list) and marks_status (the
// list, empty without a meeting), answered at once.
[[nodiscard]] Result<void> marks_commands_add(core::CommandHandlers& handlers);

}  // namespace tavro::app::meeting
