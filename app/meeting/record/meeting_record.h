// The meeting record of the App (meeting_notes, one of AppState::features), as the engine host, the commands and the
// apply path use it. Each operation holds the record's lock for its whole run (a file write included) and sends its
// events ("notes-saving" to every window, the marks) only after letting it go. Nothing of a viewing session is
// recorded.
//
//   saved_notes_take_event(app, payload);               // every "engine" payload the pages get
//   notes_saving_switch(app, saved_notes_dir(app), true, /*transcript=*/true, /*bilingual=*/false);
//   notes_record_reset(app);                             // the meeting is over
//
// Any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include <nlohmann/json.hpp>

#include "core/marks/meeting_marks.h"
#include "core/records/event_followers.h"
#include "core/records/guarded.h"
#include "meeting/record/notes_record.h"
#include "settings/followers.h"

namespace tavro::app::core {
class App;
}

namespace tavro::app::meeting {

// MeetingNotesSlot: the record of the running meeting ("meeting/record/meeting_notes.h") behind its lock.
struct MeetingNotesSlot : core::Guarded<MeetingNotesState> {};
// meeting_notes: this App's record.
MeetingNotesSlot& meeting_notes(const core::App& app);

// saved_notes_take_event: notes_take_event of one "engine" payload with the settings in force and the App's
// wall clock; nothing while the profile is "viewing".
void saved_notes_take_event(core::App& app, const nlohmann::json& payload);
// saved_notes_follower: the meeting's follower of the saved notes: saved_notes_take_event of every payload as
// the pages get it. Scripted meetings too.
core::EventFollower saved_notes_follower(core::App& app);

// notes_status: the saving status {"bilingual", "error", "on", "transcript"}.
nlohmann::json notes_status(core::App& app);
// notes_saving_status_json: notes_status with "bilingual_language" (notes_bilingual_language or null).
nlohmann::json notes_saving_status_json(core::App& app);
// notes_saving_status_body: notes_saving_status_json with "dir" (the notes folder) and "mask" (the setting
// mask_personal).
nlohmann::json notes_saving_status_body(core::App& app);
// notes_saving_announce: while saving is on, "notes-saving" with the status to every window.
void notes_saving_announce(core::App& app);

// notes_line_count: how many final lines the record holds.
std::uint64_t notes_line_count(core::App& app);
// notes_made_json: saved_notes_made of the record's server flag.
nlohmann::json notes_made_json(core::App& app);
// notes_current_file: the file being written, or none while saving is off.
std::optional<std::filesystem::path> notes_current_file(core::App& app);
// notes_marks: every mark, waiting ones too (mark_items_json).
nlohmann::json notes_marks(core::App& app);
// notes_marks_json: the marks whose line is final, with the lines' texts (saved_marks_json).
nlohmann::json notes_marks_json(core::App& app);
// notes_translation_for: notes_translation_json of `notes` and the record's translation, while saving is on
// with bilingual notes and a translation arrived; else none.
std::optional<nlohmann::json> notes_translation_for(core::App& app, const nlohmann::json& notes);
// kept_lines_copy: a copy of the final lines.
core::LineEntries kept_lines_copy(core::App& app);
// notes_bilingual_flag: whether saving is on with bilingual notes.
bool notes_bilingual_flag(core::App& app);

// meeting_record_start: the session started at `start_ms` with the user's own language `language`.
void meeting_record_start(core::App& app, std::uint64_t start_ms, const std::optional<std::string>& language);

// notes_saving_switch: notes_saving_turn with `folder` and the choices at the App's wall time; its error.
std::optional<std::string> notes_saving_switch(core::App& app, const std::filesystem::path& folder, bool on,
                                               bool transcript, bool bilingual);

// notes_record_reset: notes_clear; then "notes-saving" with the new status when saving was on, and the marks
// sent again when there were any.
void notes_record_reset(core::App& app);

// saved_notes_settings_changed: the settings keys that just changed: "mask_personal" rewrites the file with
// the new masking; "notes_dir" or "notes_keep" runs the retention pass; "profile" or "talk_language" resets
// the record.
void saved_notes_settings_changed(core::App& app, std::span<const std::string> changed);

// notes_events_send: what a change of the record asks to tell, once its lock is let go: the saving status
// ("notes-saving") and the marks (marks_emit).
void notes_events_send(core::App& app, const NotesEvents& events);

// saved_notes_settings_follower: every saved change's keys go to saved_notes_settings_changed.
settings::SettingsFollower saved_notes_settings_follower(core::App& app);
// notes_saving_settings_follower: a profile change announces the notes-saving state again
// (notes_saving_announce).
settings::SettingsFollower notes_saving_settings_follower(core::App& app);

}  // namespace tavro::app::meeting
