/*
 * Applies engine payloads, the saving switch and the reset to a meeting record passed by
 * reference. A payload goes from notes_take_event to take, which branches on its "kind" and passes
 * final lines on to take_line. The record in memory is changed first and saved afterwards, so a
 * failed write leaves the change in place and only adds a status to the returned events. Nothing
 * is sent from here: the caller gets the events back and acts on them.
 */
#include "meeting/record/notes_record.h"

#include <algorithm>
#include <exception>
#include <string_view>
#include <utility>

#include "base/json.h"
#include "base/log.h"
#include "core/marks/meeting_marks.h"
#include "meeting/saved_notes/notes_file.h"
#include "meeting/saved_notes/notes_id.h"

namespace tavro::app::meeting {
namespace {

using nlohmann::json;

json member_or_null(const json& object, std::string_view key) {
  const auto found = object.find(key);
  return found == object.end() ? json(nullptr) : *found;
}

// Accepts a value of any JSON type, so a "lang" that is no object simply yields null. The pointer
// refers into `object` and lasts only as long as that value stays unchanged.
const std::string* string_member(const json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? &found->get_ref<const std::string&>() : nullptr;
}

// told: a failed write is told to the pages with the status.
void told(const MeetingNotesState& record, const std::optional<std::string>& failed, NotesEvents& events) {
  if (failed) events.saving_status = notes_status_of(record);
}

// write: saved_notes_write, a failure told.
void write(MeetingNotesState& record, const TakeFacts& facts, NotesEvents& events) {
  told(record, saved_notes_write(record, facts.now_ms), events);
}

// translation_texts: the pairs of a notes-translated payload's "texts" as {source: translation}.
json translation_texts(const json& payload) {
  json texts = json::object();
  const auto given = payload.find("texts");
  if (given == payload.end() || !given->is_array()) return texts;
  for (const json& pair : *given) {
    if (!pair.is_array() || pair.empty() || !pair[0].is_string()) continue;
    // A later pair with the same source replaces the earlier one, and a pair holding only its
    // source gets null.
    texts[pair[0].get<std::string>()] = pair.size() > 1 ? pair[1] : json(nullptr);
  }
  return texts;
}

void take_line(MeetingNotesState& record, const json& payload, std::uint64_t id, const TakeFacts& facts,
               NotesEvents& events) {
  // Must be read before insert_or_assign below, after which the id is present either way.
  const bool is_new = !record.lines.contains(id);
  bool via_new = false;
  // The flag is set once and then stays, so via_new is true for just the first "cloud" or
  // "retranslated" line.
  if (!record.server) {
    const std::string* via = string_member(payload, "via");
    via_new = via != nullptr && (*via == "cloud" || *via == "retranslated");
    record.server = via_new;
  }
  json line = {{"id", id},
               {"source", member_or_null(payload, "source")},
               {"speaker", member_or_null(payload, "speaker")},
               {"target", member_or_null(payload, "target")}};
  const auto lang = payload.find("lang");
  const std::string* lang_source = lang != payload.end() ? string_member(*lang, "source") : nullptr;
  const std::string* lang_target = lang != payload.end() ? string_member(*lang, "target") : nullptr;
  // The line keeps its languages only when both are strings, while `heard` needs the source alone:
  // {"source": "en", "target": 3} stores no "lang" but still counts "en" as heard.
  if (lang_source != nullptr && lang_target != nullptr) {
    line["lang"] = {{"source", *lang_source}, {"target", *lang_target}};
  }
  // lang_source stays usable after this move because it points into the payload, not into `line`.
  record.lines.insert_or_assign(id, std::move(line));
  bool heard_new = false;
  if (lang_source != nullptr && !lang_source->empty() && record.heard.size() < kNotesHeardMax &&
      std::ranges::find(record.heard, *lang_source) == record.heard.end()) {
    record.heard.push_back(*lang_source);
    heard_new = true;
  }
  bool dropped_marked = false;
  bool dropped = false;
  while (record.lines.size() > kNotesLinesMax) {
    // Asked before the erase, while the first key still exists. A dropped marked line forces a
    // whole write below.
    dropped_marked = dropped_marked || core::marks_contains(record.marks, record.lines.begin()->first);
    record.lines.erase(record.lines.begin());
    dropped = true;
  }
  if (record.pending_line && *record.pending_line <= id) record.pending_line.reset();
  const bool marked = core::marks_contains(record.marks, id);
  events.marks_due = marked;
  if (!record.save_transcript && !via_new && !(is_new && marked)) return;
  // Only the transcript changed: the line goes to the journal, at a cost the meeting's length does not change.
  // A change elsewhere in the file (the server flag, a mark's copy of its line, the languages heard) writes it whole.
  if (record.save_transcript && !via_new && !marked && !heard_new && !dropped_marked && record.lines.contains(id)) {
    const std::optional<std::uint64_t> from =
        dropped ? std::optional<std::uint64_t>(record.lines.begin()->first) : std::nullopt;
    told(record, saved_notes_append_line(record, id, facts.now_ms, from), events);
    return;
  }
  write(record, facts, events);
}

void take(MeetingNotesState& record, const json& payload, const TakeFacts& facts, NotesEvents& events) {
  // Set before the kind is looked at, so a payload that is then ignored still refreshes the mask.
  record.mask = facts.mask;
  // A plain value beside its flag: g++ 12 takes the optional's value as maybe unset on the paths past the check.
  const std::optional<std::uint64_t> id_read =
      payload.contains("id") ? base::json_unsigned(payload["id"]) : std::nullopt;
  const bool has_id = id_read.has_value();
  const std::uint64_t id = id_read.value_or(0);
  const std::string* kind = string_member(payload, "kind");
  if (kind == nullptr) return;
  if (*kind == "notes") {
    json notes = payload;
    notes.erase("kind");
    notes.erase("final");
    // Replaces the earlier notes as a whole; nothing is merged.
    record.notes = std::move(notes);
    write(record, facts, events);
  } else if (*kind == "notes-translated") {
    record.translation_source = json{{"from", member_or_null(payload, "from")},
                                     {"language", member_or_null(payload, "language")},
                                     {"texts", translation_texts(payload)}};
    if (record.file && record.save_bilingual) write(record, facts, events);
  } else if (!has_id) {
    // The two kinds above work without an id; those below may rely on it.
    return;
  } else if (*kind == "partial" || *kind == "draft") {
    // A late partial for a line that is already final does not make it pending again.
    if (!record.lines.contains(id)) record.pending_line = id;
  } else if (*kind == "discard") {
    if (record.pending_line == id) record.pending_line.reset();
    const std::optional<std::uint64_t> newest =
        record.lines.empty() ? std::nullopt : std::optional<std::uint64_t>(record.lines.rbegin()->first);
    if (core::marks_move_on_discard(record.marks, id, newest)) {
      write(record, facts, events);
      events.marks_due = true;
    }
  } else if (*kind == "line") {
    take_line(record, payload, id, facts, events);
  }
}

}  // namespace

// An exception ends the payload where it stood: record changes and events made before it remain.
NotesEvents notes_take_event(MeetingNotesState& record, const json& payload, const TakeFacts& facts) noexcept {
  NotesEvents events;
  if (!payload.is_object()) return events;
  try {
    take(record, payload, facts, events);
  } catch (const std::exception& failure) {
    base::log_line("meeting", std::string("an engine payload was not recorded: ") + failure.what());
  }
  return events;
}

json notes_status_of(const MeetingNotesState& record) {
  return {{"bilingual", record.save_bilingual},
          {"error", record.error ? json(*record.error) : json(nullptr)},
          {"on", record.file.has_value()},
          {"transcript", record.save_transcript}};
}

// Starts from a default record and copies over what survives, so a field not named here is reset.
void notes_clear(MeetingNotesState& record) noexcept {
  MeetingNotesState cleared;
  cleared.started = record.started;
  cleared.save_transcript = record.save_transcript;
  cleared.save_bilingual = record.save_bilingual;
  cleared.mask = record.mask;
  std::swap(record, cleared);
}

std::optional<std::string> notes_saving_turn(MeetingNotesState& record, const SavingChoice& choice,
                                             std::uint64_t now_ms) noexcept {
  try {
    if (!choice.on) {
      // The lines in the journal go into the file before it is let go.
      (void)saved_notes_fold(record, now_ms);
      record.file.reset();
      record.error.reset();
      return std::nullopt;
    }
    // A file already set keeps its name and `started`; only the choices below are renewed.
    if (!record.file) {
      record.started = record.meeting_start.value_or(now_ms);
      record.file = saved_notes_path(choice.folder, saved_notes_id_for(record.started));
    }
    record.save_transcript = choice.transcript;
    record.save_bilingual = choice.bilingual;
    std::optional<std::string> error = saved_notes_write(record, now_ms);
    // Unsetting the file is what makes the status report "on" as false; the choices stay.
    if (error) record.file.reset();
    return error;
  } catch (const std::exception& failure) {
    record.file.reset();
    return std::string("could not switch saving: ") + failure.what();
  }
}

}  // namespace tavro::app::meeting
