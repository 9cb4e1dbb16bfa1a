// The saved-notes file: one JSON file per saved meeting in the notes folder, "<id>.json", rewritten whole
// from the meeting record when the meeting changes while saving is on; read back and deleted by its id.
//
//   if (std::optional<std::string> error = saved_notes_write(record, now_ms)) ...   // e.g. "disk-full"
//   saved_notes_append_line(record, id, now_ms, std::nullopt);                       // one more final line
//   Result<nlohmann::json> saved = saved_notes_read(folder, "tavro-notes-1700000000000");
//
// The file is two-space JSON with every object's keys in byte order and no final line feed; it goes to
// "<id>.json.tmp" first and is then moved over the old file, so a failed write leaves the old one whole.
// A final line that changes nothing but the transcript is not worth a whole rewrite, which grows with the meeting
// (a four-hour meeting would rewrite megabytes at every line): it is appended to the file's journal,
// "<id>.json.lines", one JSON object a line, which the reader folds into the transcript. The next whole write
// (the notes, a mark, a new language heard, the journal grown as large as the file, the meeting's end) takes the
// journal in and removes it. A kill at any moment leaves the file whole and the journal with at most its last line
// cut short, which the reader passes over.
// Files in the folder are outside input: the reader bounds their size and nesting and checks their shape.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "base/files.h"
#include "meeting/record/meeting_notes.h"

namespace tavro::app::meeting {

// kSavedNotesReadMax: the largest file the reader takes; the writer's largest (kNotesLinesMax lines of long
// texts and kNotesMarksMax marks) stays well below it.
inline constexpr std::size_t kSavedNotesReadMax = 128u << 20;
// kSavedNotesDepthMax: the deepest nesting the reader takes.
inline constexpr std::size_t kSavedNotesDepthMax = 128;
// kDiskFull: the write error of a full disk or an exhausted quota.
inline constexpr std::string_view kDiskFull = "disk-full";
// kNotesFolderStep: the failing step when the notes folder cannot be made.
inline constexpr std::string_view kNotesFolderStep = "could not create the notes folder";

// empty_notes: the notes written before the meeting's first notes arrive.
nlohmann::json empty_notes();

// saved_notes_made: {"app": "Tavro <version>", "server": server}; the end-of-meeting card uses it too.
nlohmann::json saved_notes_made(bool server);

// json_strings: appends every string of `value` to `out`: a string itself, an array's elements in order, an
// object's values in key order; numbers, booleans and null add nothing.
void json_strings(const nlohmann::json& value, std::vector<std::string>& out);

// notes_translation_json: the "translation" object of the file: `notes` with every text replaced by its
// translation from `translation` ({"from", "language", "texts": {source: translation}}), each text looked
// up trimmed of white space. None when `texts` is no object or nothing was translated.
std::optional<nlohmann::json> notes_translation_json(const nlohmann::json& notes, const nlohmann::json& translation);

// write_error_text: "disk-full" for a full disk or quota (ENOSPC, EDQUOT), else "<step>: <system reason>".
std::string write_error_text(const base::WriteFailure& failure);

// saved_notes_json: the file's object for `record` at `now_ms` (its "updated"), masked when `record.mask`.
nlohmann::json saved_notes_json(const MeetingNotesState& record, std::uint64_t now_ms);

// saved_notes_text: saved_notes_json as the file's bytes.
std::string saved_notes_text(const MeetingNotesState& record, std::uint64_t now_ms);

// saved_notes_write: writes the record's file (`record.file`), making its folder when missing; nothing when
// saving is off (the stored error then stays). Stores the outcome in `record.error` (none on success) and
// returns it. The caller holds the record's lock.
std::optional<std::string> saved_notes_write(MeetingNotesState& record, std::uint64_t now_ms);

// saved_notes_journal_path: the journal beside the file `file` ("<id>.json.lines"). Each of its lines is
// {"line": a transcript item as the file holds it, "updated": milliseconds since 1970, "from": the smallest line id
// still kept, present when older lines were dropped}.
std::filesystem::path saved_notes_journal_path(const std::filesystem::path& file);

// saved_notes_append_line: the record's line `id` appended to the file's journal (masked when `record.mask`), with
// `from` when the lines below it were dropped; a whole write instead when the journal would grow past the file,
// or when the append fails. Nothing when saving is off. Stores and returns the outcome as saved_notes_write does.
// The caller holds the record's lock, and has written the file whole since the transcript choice last changed.
std::optional<std::string> saved_notes_append_line(MeetingNotesState& record, std::uint64_t id, std::uint64_t now_ms,
                                                   std::optional<std::uint64_t> from);

// saved_notes_fold: a whole write when lines wait in the journal (the meeting ends, saving goes off); else
// nothing. Answers saved_notes_write's outcome.
std::optional<std::string> saved_notes_fold(MeetingNotesState& record, std::uint64_t now_ms);

// saved_notes_read: the saved meeting `id` in `folder`, with the lines of its journal folded into "transcript"
// (each replaces the item of its id or joins in id order, those below a "from" dropped; "updated" the latest) and
// a journal line that does not read passed over. Fails with InvalidInput "not a saved meeting: <id>"
// for an invalid id or a value that is no object with a non-negative integer "tavro_notes"; with the reading
// error for a file that is missing, unreadable, too large or not UTF-8; with the JSON reader's error for bad
// JSON, trailing text or nesting past kSavedNotesDepthMax.
[[nodiscard]] Result<nlohmann::json> saved_notes_read(const std::filesystem::path& folder, std::string_view id);

// saved_notes_remove: deletes the saved meeting `id` in `folder` ("<id>.json" and its journal; a link is removed,
// never followed; "<id>.json.tmp" stays). Fails with InvalidInput "not a saved meeting: <id>" or Io with the
// system's reason.
[[nodiscard]] Result<void> saved_notes_remove(const std::filesystem::path& folder, std::string_view id);

// not_a_saved_meeting: the refusal of an id or file that is no saved meeting.
Error not_a_saved_meeting(std::string_view id);

}  // namespace tavro::app::meeting
