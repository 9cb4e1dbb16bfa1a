#include "meeting/record/marks.h"

#include <exception>
#include <string>

#include "base/clock.h"
#include "base/log.h"
#include "core/app.h"
#include "core/main_window.h"
#include "core/marks/meeting_marks.h"
#include "meeting/record/meeting_record.h"
#include "meeting/saved_notes/notes_file.h"

namespace tavro::app::meeting {
namespace {

using nlohmann::json;

// rewrite: the saved-notes file again (nothing while saving is off); a failure is told with the status.
void rewrite(MeetingNotesState& record, std::uint64_t now_ms, NotesEvents& events) {
  try {
    if (saved_notes_write(record, now_ms)) events.saving_status = notes_status_of(record);
  } catch (const std::exception& failure) {
    base::log_line("meeting", std::string("the marks were not saved: ") + failure.what());
  }
}

// mark: notes_mark_moment's body, under the lock; fills `marked`, or answers the refusal.
std::optional<std::string_view> mark(MeetingNotesState& record, std::optional<std::uint64_t> id, std::uint64_t now_ms,
                                     MarkedMoment& marked) {
  if (id) {
    if (!record.lines.contains(*id) && record.pending_line != id) return kMarkNothing;
    marked.id = *id;
  } else {
    if (record.lines.empty()) return kMarkNothing;
    marked.id = record.lines.rbegin()->first;
  }
  marked.events.marks_due = true;
  if (core::marks_contains(record.marks, marked.id)) return std::nullopt;
  if (record.marks.size() >= kNotesMarksMax) return kMarksFull;
  record.marks.emplace(marked.id, json{{"at", now_ms}, {"label", ""}});
  if (record.lines.contains(marked.id)) rewrite(record, now_ms, marked.events);
  return std::nullopt;
}

core::CommandResult label_command(const core::CommandContext& call) {
  notes_events_send(call.app, notes_label_mark(meeting_notes(call.app), call.args.u64("id"), call.args.text("label"),
                                               base::wall_ms(call.app.clock())));
  return notes_marks(call.app);
}

core::CommandResult unmark_command(const core::CommandContext& call) {
  notes_events_send(call.app,
                    notes_unmark(meeting_notes(call.app), call.args.u64("id"), base::wall_ms(call.app.clock())));
  return notes_marks(call.app);
}

}  // namespace

Result<MarkedMoment> notes_mark_moment(core::Guarded<MeetingNotesState>& record, std::optional<std::uint64_t> id,
                                       std::uint64_t now_ms) {
  MarkedMoment marked;
  const std::optional<std::string_view> refused = record.with([&](MeetingNotesState& r) noexcept {
    try {
      return mark(r, id, now_ms, marked);
    } catch (const std::exception& failure) {
      base::log_line("meeting", std::string("a moment was not marked: ") + failure.what());
      return std::optional<std::string_view>(kMarkNothing);
    }
  });
  if (refused == kMarksFull) return fail(ErrorKind::Unavailable, std::string(kMarksFull));
  if (refused) return fail(ErrorKind::NotFound, std::string(*refused));
  return marked;
}

NotesEvents notes_label_mark(core::Guarded<MeetingNotesState>& record, std::uint64_t id, std::string_view label,
                             std::uint64_t now_ms) {
  return record.with([&](MeetingNotesState& r) noexcept {
    NotesEvents events;
    try {
      if (!core::mark_relabel(r.marks, id, label)) return events;
    } catch (const std::exception& failure) {
      base::log_line("meeting", std::string("a label was not stored: ") + failure.what());
      return events;
    }
    events.marks_due = true;
    rewrite(r, now_ms, events);
    return events;
  });
}

NotesEvents notes_unmark(core::Guarded<MeetingNotesState>& record, std::uint64_t id, std::uint64_t now_ms) {
  return record.with([&](MeetingNotesState& r) noexcept {
    NotesEvents events;
    if (r.marks.erase(id) == 0) return events;
    events.marks_due = true;
    rewrite(r, now_ms, events);
    return events;
  });
}

void marks_emit(core::App& app) { (void)app.emitter().emit_all("marks", json{{"marks", notes_marks(app)}}); }

core::CommandResult mark_moment_command(core::App& app, std::optional<std::uint64_t> id) {
  if (app.state().settings_in_force().profile == "viewing") {
    return fail(ErrorKind::Unavailable, std::string(kMarkViewing));
  }
  if (!app.state().engine.session_live()) return fail(ErrorKind::Unavailable, std::string(kMarkNoMeeting));
  const Result<MarkedMoment> marked = notes_mark_moment(meeting_notes(app), id, base::wall_ms(app.clock()));
  if (!marked) return std::unexpected(marked.error());
  notes_events_send(app, marked->events);
  return json{{"id", marked->id}, {"marks", notes_marks(app)}};
}

void mark_shortcut_action(core::App& app) {
  if (app.state().settings_in_force().profile == "viewing" || !app.state().engine.session_live()) return;
  (void)app.emitter().emit_to(core::main_window(app), "mark-moment", nullptr);  // a window not open misses it
}

Result<void> marks_commands_add(core::CommandHandlers& handlers) {
  const core::HandlerEntry entries[] = {
      {"mark_moment",
       [](const core::CommandContext& call) { return mark_moment_command(call.app, call.args.optional_u64("id")); }},
      {"label_moment", &label_command},
      {"unmark_moment", &unmark_command},
      {"marks_status", [](const core::CommandContext& call) -> core::CommandResult { return notes_marks(call.app); }},
  };
  for (const core::HandlerEntry& entry : entries) TAVRO_TRY(handlers.add(entry));
  return {};
}

}  // namespace tavro::app::meeting
