/*
 * Joins the App to the running meeting's record. An operation typically reads the settings and the
 * clock from the App, runs one step of the record under its lock, and carries a NotesEvents or a
 * copied value out of it. Engine payloads arrive through saved_notes_follower and settings changes
 * through the two settings followers; what they change is told to the windows by notes_events_send
 * after the lock is released.
 */
#include "meeting/record/meeting_record.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "base/clock.h"
#include "core/app.h"
#include "meeting/record/marks.h"
#include "meeting/record/notes_record.h"
#include "meeting/saved_notes/notes_file.h"
#include "meeting/saved_notes/notes_folder.h"
#include "meeting/saved_notes/notes_retention.h"

namespace tavro::app::meeting {
namespace {

using nlohmann::json;

core::Guarded<MeetingNotesState>& record_of(core::App& app) { return meeting_notes(app); }

bool has(std::span<const std::string> keys, std::string_view key) { return std::ranges::find(keys, key) != keys.end(); }

}  // namespace

// The record is looked up by the slot's own type. A const App is enough to reach it, yet the
// record behind it can be changed.
MeetingNotesSlot& meeting_notes(const core::App& app) { return app.state().features.get<MeetingNotesSlot>(); }

// Call it only after leaving `with`: marks_emit reads the list through notes_marks, which takes
// the record's lock again. The windows thus get the marks as they are at sending, which may
// already include a later change. A failed send is ignored.
void notes_events_send(core::App& app, const NotesEvents& events) {
  if (events.saving_status) (void)app.emitter().emit_all("notes-saving", *events.saving_status);
  if (events.marks_due) marks_emit(app);
}

// Settings and time are read before the lock is taken. The viewing profile returns before the
// record is touched, so even its mask flag stays as it was.
void saved_notes_take_event(core::App& app, const json& payload) {
  const settings::Settings settings = app.state().settings_in_force();
  if (settings.profile == "viewing") return;
  const TakeFacts facts{.mask = settings.mask_personal, .now_ms = base::wall_ms(app.clock())};
  const NotesEvents events =
      record_of(app).with([&](MeetingNotesState& record) noexcept { return notes_take_event(record, payload, facts); });
  notes_events_send(app, events);
}

// The function given to `with` is noexcept here and throughout: an exception leaving it would end
// the program, so a step has to report failure through its result.
json notes_status(core::App& app) {
  return record_of(app).with([](MeetingNotesState& record) noexcept { return notes_status_of(record); });
}

// Adds the language after the lock is released, to a copy of the status. The key is present either
// way, null when there is no second language.
json notes_saving_status_json(core::App& app) {
  json status = notes_status(app);
  const std::optional<std::string> second = notes_bilingual_language(app);
  status["bilingual_language"] = second ? json(*second) : json(nullptr);
  return status;
}

json notes_saving_status_body(core::App& app) {
  json status = notes_saving_status_json(app);
  status["dir"] = saved_notes_dir(app).string();
  status["mask"] = app.state().settings_in_force().mask_personal;
  return status;
}

// Whether saving is on is judged from the same copy that is sent, so a status saying "on": false
// is never announced here.
void notes_saving_announce(core::App& app) {
  const json status = notes_status(app);
  if (status.value("on", false)) (void)app.emitter().emit_all("notes-saving", status);
}

std::uint64_t notes_line_count(core::App& app) {
  return record_of(app).with([](MeetingNotesState& record) noexcept { return std::uint64_t{record.lines.size()}; });
}

json notes_made_json(core::App& app) {
  const bool server = record_of(app).with([](MeetingNotesState& record) noexcept { return record.server; });
  return saved_notes_made(server);
}

std::optional<std::filesystem::path> notes_current_file(core::App& app) {
  return record_of(app).with([](MeetingNotesState& record) noexcept { return record.file; });
}

// Marks and lines are read under one hold of the lock, so a mark's "waiting" and its texts
// describe the same moment.
json notes_marks(core::App& app) {
  return record_of(app).with(
      [](MeetingNotesState& record) noexcept { return core::mark_items_json(record.marks, record.lines); });
}

json notes_marks_json(core::App& app) {
  return record_of(app).with(
      [](MeetingNotesState& record) noexcept { return core::saved_marks_json(record.marks, record.lines); });
}

// `notes` comes from the caller and only the translation from the record, which is read in place
// under the lock. Saving off, bilingual notes off or no translation yet each give none.
std::optional<json> notes_translation_for(core::App& app, const json& notes) {
  return record_of(app).with([&](MeetingNotesState& record) noexcept -> std::optional<json> {
    if (!record.file || !record.save_bilingual || !record.translation_source) return std::nullopt;
    return notes_translation_json(notes, *record.translation_source);
  });
}

// Copies up to kNotesLinesMax lines, so the caller can work on them without holding up the
// engine's events.
core::LineEntries kept_lines_copy(core::App& app) {
  return record_of(app).with([](MeetingNotesState& record) noexcept { return record.lines; });
}

// The choice alone is not enough: save_bilingual outlives a reset, while `file` is emptied by it.
bool notes_bilingual_flag(core::App& app) {
  return record_of(app).with(
      [](MeetingNotesState& record) noexcept { return record.file.has_value() && record.save_bilingual; });
}

// An empty language counts as none given. Lines, marks and the saving state are left alone, so
// clearing an earlier meeting is up to notes_record_reset.
void meeting_record_start(core::App& app, std::uint64_t start_ms, const std::optional<std::string>& language) {
  record_of(app).with([&](MeetingNotesState& record) noexcept {
    record.meeting_start = start_ms;
    record.mine = language && !language->empty() ? language : std::nullopt;
  });
}

std::optional<std::string> notes_saving_switch(core::App& app, const std::filesystem::path& folder, bool on,
                                               bool transcript, bool bilingual) {
  const SavingChoice choice{.folder = folder, .on = on, .transcript = transcript, .bilingual = bilingual};
  const std::uint64_t now = base::wall_ms(app.clock());
  return record_of(app).with(
      [&](MeetingNotesState& record) noexcept { return notes_saving_turn(record, choice, now); });
}

void notes_record_reset(core::App& app) {
  struct Before {
    bool saving = false;
    bool marked = false;
    json status;
  };
  const std::uint64_t now = base::wall_ms(app.clock());
  const Before before = record_of(app).with([now](MeetingNotesState& record) noexcept {
    // What was on is noted before notes_clear empties `file` and `marks`; the status is taken
    // after it, so the pages are told "on": false.
    Before seen{.saving = record.file.has_value(), .marked = !record.marks.empty()};
    // The meeting's last lines, waiting in the journal, go into its file as it ends.
    (void)saved_notes_fold(record, now);
    // Has to come after the fold, which needs the file and the lines that this drops.
    notes_clear(record);
    seen.status = notes_status_of(record);
    return seen;
  });
  // Tells only what changed: resetting an already empty record sends nothing.
  notes_events_send(app, {.saving_status = before.saving ? std::optional<json>(before.status) : std::nullopt,
                          .marks_due = before.marked});
}

// The order matters when several keys change together: the new masking is written while the record
// still has its file and lines, and the reset that drops them comes last.
void saved_notes_settings_changed(core::App& app, std::span<const std::string> changed) {
  const settings::Settings settings = app.state().settings_in_force();
  if (has(changed, "mask_personal")) {
    const TakeFacts facts{.mask = settings.mask_personal, .now_ms = base::wall_ms(app.clock())};
    const std::optional<json> failed = record_of(app).with([&](MeetingNotesState& record) noexcept {
      std::optional<json> status;
      // Compares with the record's own flag, so a key listed without a real change costs no
      // rewrite.
      if (record.mask == facts.mask) return status;
      record.mask = facts.mask;
      // A result here means the write failed, and only then is a status sent; a good rewrite is
      // silent.
      if (saved_notes_write(record, facts.now_ms)) status = notes_status_of(record);
      return status;
    });
    notes_events_send(app, {.saving_status = failed});
  }
  // One pass covers both keys, even when they change together.
  if (has(changed, "notes_dir") || has(changed, "notes_keep")) (void)notes_retention_pass(app);
  if (has(changed, "profile") || has(changed, "talk_language")) meeting::notes_record_reset(app);
}

// The lambda keeps a reference to the App, so the App must outlive the follower. The same goes for
// the two settings followers below.
core::EventFollower saved_notes_follower(core::App& app) {
  return {.name = "saved_notes",
          .follow = [&app](core::EventPass& pass) { saved_notes_take_event(app, pass.payload); },
          .scripted = true};
}

settings::SettingsFollower saved_notes_settings_follower(core::App& app) {
  return {.name = "saved_notes", .follow = [&app](const settings::SettingsChange& change) {
            saved_notes_settings_changed(app, change.changed);
          }};
}

// The status is read when the follower runs, so if the record has been reset by then, nothing is
// announced.
settings::SettingsFollower notes_saving_settings_follower(core::App& app) {
  return {.name = "notes_saving",
          .when = [](const settings::SettingsChange& change) { return change.profile_changed(); },
          .follow = [&app](const settings::SettingsChange&) { notes_saving_announce(app); }};
}

}  // namespace tavro::app::meeting
