#include "meeting/saved_notes/notes_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <string>
#include <system_error>
#include <utility>

#include "base/child.h"
#include "base/json.h"
#include "base/text.h"
#include "base/unicode.h"
#include "core/marks/meeting_marks.h"
#include "core/product.h"
#include "meeting/saved_notes/notes_id.h"
#include "privacy/personal.h"

namespace tavro::app::meeting {
namespace {

using nlohmann::json;

const json* member(const json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// translated: T(x), the translation of `text` in `texts` (trimmed first), else null.
json translated(const json* text, const json& texts) {
  if (text == nullptr || !text->is_string()) return nullptr;
  const std::string key(base::trim_white_space(text->get_ref<const std::string&>()));
  const auto found = texts.find(key);
  return found == texts.end() ? json(nullptr) : *found;
}

// translated_items: the section `key` of `notes` with each item's `fields` translated; null without an array.
json translated_items(const json& notes, std::string_view key, std::initializer_list<std::string_view> fields,
                      const json& texts) {
  const json* items = member(notes, key);
  if (items == nullptr || !items->is_array()) return nullptr;
  json out = json::array();
  for (const json& item : *items) {
    json built = json::object();
    for (const std::string_view field : fields) built[std::string(field)] = translated(member(item, field), texts);
    out.push_back(std::move(built));
  }
  return out;
}

std::string error_text(const std::error_code& code) { return code.message(); }

// kJournalLeast: the journal a small file may still grow to before the next line writes it whole; past it, the
// journal grows as large as the file, so that the whole rewrites come at doubling sizes (a constant cost per line
// over the meeting) and the reader never folds in more than the file holds.
constexpr std::uint64_t kJournalLeast = 64 * 1024;

// append_all: `bytes` at the end of the journal at `path`, made when missing; false when not all were written.
bool append_all(const std::filesystem::path& path, std::string_view bytes) {
  base::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!fd) return false;
  // One write for the line: a kill leaves it whole, missing, or (cut at a page of the system's cache) short of its
  // end, which the reader passes over.
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd.get(), bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

// journal_fold: the journal's lines folded into `saved`'s transcript; a line that does not read (the last one a
// kill cut short) is passed over.
void journal_fold(json& saved, std::string_view journal) {
  std::map<std::uint64_t, json> items;
  json* transcript = nullptr;
  if (const auto found = saved.find("transcript"); found != saved.end() && found->is_array()) {
    transcript = &*found;
    for (json& item : *transcript) {
      const json* id = member(item, "id");
      if (id == nullptr || !base::json_unsigned(*id)) return;  // not a transcript this writer made: left as read
      items.insert_or_assign(*base::json_unsigned(*id), std::move(item));
    }
  }
  std::optional<std::uint64_t> updated;
  bool folded = false;
  while (!journal.empty()) {
    const std::size_t end = journal.find('\n');
    if (end == std::string_view::npos) break;  // cut short
    const std::string_view text = journal.substr(0, end);
    journal.remove_prefix(end + 1);
    const Result<json> entry =
        base::parse_json(text, {.max_bytes = kSavedNotesReadMax, .max_depth = kSavedNotesDepthMax});
    if (!entry || !entry->is_object()) continue;
    const json* line = member(*entry, "line");
    const json* id = line != nullptr ? member(*line, "id") : nullptr;
    const std::optional<std::uint64_t> number = id != nullptr ? base::json_unsigned(*id) : std::nullopt;
    if (!number) continue;
    if (const json* from = member(*entry, "from"); from != nullptr) {
      if (const std::optional<std::uint64_t> lowest = base::json_unsigned(*from)) {
        items.erase(items.begin(), items.lower_bound(*lowest));
      }
    }
    items.insert_or_assign(*number, *line);
    if (const json* at = member(*entry, "updated"); at != nullptr && base::json_unsigned(*at)) {
      updated = std::max(updated.value_or(0), *base::json_unsigned(*at));
    }
    folded = true;
  }
  if (!folded) return;
  json merged = json::array();
  for (auto& [id, item] : items) merged.push_back(std::move(item));
  saved["transcript"] = std::move(merged);
  if (updated) {
    const json* was = member(saved, "updated");
    const std::uint64_t before = was != nullptr ? base::json_unsigned(*was).value_or(0) : 0;
    saved["updated"] = std::max(before, *updated);
  }
}

}  // namespace

json empty_notes() {
  return {{"actions", json::array()}, {"decisions", json::array()}, {"summary", nullptr}, {"topics", json::array()}};
}

json saved_notes_made(bool server) {
  return {{"app", std::string(core::kProductName) + " " + std::string(core::kVersionText)}, {"server", server}};
}

void json_strings(const json& value, std::vector<std::string>& out) {
  if (value.is_string()) {
    out.push_back(value.get<std::string>());
  } else if (value.is_array() || value.is_object()) {
    for (const json& item : value) json_strings(item, out);
  }
}

std::optional<json> notes_translation_json(const json& notes, const json& translation) {
  const json* texts = member(translation, "texts");
  if (texts == nullptr || !texts->is_object()) return std::nullopt;
  json built = json::object();
  const json* summary = member(notes, "summary");
  const json* summary_text = summary != nullptr ? member(*summary, "text") : nullptr;
  built["summary"] = summary_text != nullptr && summary_text->is_string()
                         ? json{{"text", translated(summary_text, *texts)}}
                         : json(nullptr);
  built["topics"] = translated_items(notes, "topics", {"title"}, *texts);
  built["decisions"] = translated_items(notes, "decisions", {"text"}, *texts);
  built["actions"] = translated_items(notes, "actions", {"task", "owner", "due"}, *texts);
  std::vector<std::string> strings;
  json_strings(built, strings);
  if (strings.empty()) return std::nullopt;
  const json* from = member(translation, "from");
  const json* language = member(translation, "language");
  return json{{"from", from != nullptr ? *from : json(nullptr)},
              {"language", language != nullptr ? *language : json(nullptr)},
              {"notes", std::move(built)}};
}

std::string write_error_text(const base::WriteFailure& failure) {
  const int code = failure.code.default_error_condition().value();
  if (failure.code.category() == std::generic_category() || failure.code.category() == std::system_category()) {
    if (code == ENOSPC || code == EDQUOT) return std::string(kDiskFull);
  }
  return std::string(failure.step) + ": " + error_text(failure.code);
}

json saved_notes_json(const MeetingNotesState& record, std::uint64_t now_ms) {
  const json notes = record.notes.value_or(empty_notes());
  json top = {{"ai_generated", true}, {"made", saved_notes_made(record.server)},
              {"notes", notes},       {"started", record.started},
              {"tavro_notes", 1},     {"updated", now_ms}};
  if (record.save_bilingual && record.translation_source) {
    if (std::optional<json> translation = notes_translation_json(notes, *record.translation_source)) {
      top["translation"] = std::move(*translation);
    }
  }
  if (record.mine || !record.heard.empty()) {
    top["languages"] = {{"heard", record.heard}, {"mine", record.mine ? json(*record.mine) : json(nullptr)}};
  }
  json marks = core::saved_marks_json(record.marks, record.lines);
  if (!record.save_transcript) {
    for (json& mark : marks) {
      mark.erase("source");
      mark.erase("speaker");
      mark.erase("target");
    }
  }
  if (!marks.empty()) top["marks"] = std::move(marks);
  if (record.save_transcript) {
    json transcript = json::array();
    for (const auto& [id, line] : record.lines) transcript.push_back(line);
    top["transcript"] = std::move(transcript);
  }
  if (record.mask) privacy::personal_mask_json(top);
  return top;
}

std::string saved_notes_text(const MeetingNotesState& record, std::uint64_t now_ms) {
  return base::dump_json(saved_notes_json(record, now_ms), 2);
}

std::filesystem::path saved_notes_journal_path(const std::filesystem::path& file) {
  std::filesystem::path journal = file;
  journal += ".lines";
  return journal;
}

std::optional<std::string> saved_notes_write(MeetingNotesState& record, std::uint64_t now_ms) {
  if (!record.file) return std::nullopt;
  const std::filesystem::path& file = *record.file;
  std::optional<std::string> error;
  std::error_code made;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), made);
  if (made) {
    error = write_error_text({kNotesFolderStep, made});
  } else {
    const std::string text = saved_notes_text(record, now_ms);
    if (auto written = base::write_file_atomic_reasoned(file, text); !written) {
      error = write_error_text(written.error());
    } else {
      // The file holds every line now. Removed after the file is in place: a kill between the two leaves lines
      // the reader finds twice, and folds in once.
      std::error_code ignored;
      std::filesystem::remove(saved_notes_journal_path(file), ignored);
      record.written_bytes = text.size();
      record.journal_bytes = 0;
    }
  }
  record.error = error;
  return error;
}

std::optional<std::string> saved_notes_append_line(MeetingNotesState& record, std::uint64_t id, std::uint64_t now_ms,
                                                   std::optional<std::uint64_t> from) {
  if (!record.file) return std::nullopt;
  const auto found = record.lines.find(id);
  if (!record.save_transcript || found == record.lines.end()) return saved_notes_write(record, now_ms);
  json line = found->second;
  if (record.mask) privacy::personal_mask_json(line);
  json entry = {{"line", std::move(line)}, {"updated", now_ms}};
  if (from) entry["from"] = *from;
  const std::string bytes = base::dump_json(entry) + "\n";
  if (record.journal_bytes + bytes.size() > std::max(record.written_bytes, kJournalLeast)) {
    return saved_notes_write(record, now_ms);
  }
  // A journal that could not be added to (a full disk, a removed folder) is replaced by a whole write, which
  // reports the failure, or brings the file up to date and removes the journal.
  if (!append_all(saved_notes_journal_path(*record.file), bytes)) return saved_notes_write(record, now_ms);
  record.journal_bytes += bytes.size();
  record.error.reset();
  return std::nullopt;
}

std::optional<std::string> saved_notes_fold(MeetingNotesState& record, std::uint64_t now_ms) {
  if (!record.file || record.journal_bytes == 0) return std::nullopt;
  return saved_notes_write(record, now_ms);
}

Error not_a_saved_meeting(std::string_view id) {
  return {ErrorKind::InvalidInput, "not a saved meeting: " + std::string(id)};
}

Result<json> saved_notes_read(const std::filesystem::path& folder, std::string_view id) {
  if (!saved_notes_id_valid(id)) return std::unexpected(not_a_saved_meeting(id));
  const std::filesystem::path path = saved_notes_path(folder, id);
  // A link or a device named like a notes file is not one: it is never followed.
  std::error_code looked;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, looked);
  if (!looked && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    return std::unexpected(not_a_saved_meeting(id));
  }
  std::string text = TAVRO_TRY(base::read_file(path, kSavedNotesReadMax));
  if (!base::is_valid_utf8(text)) return fail(ErrorKind::InvalidInput, "the file is not UTF-8 text");
  json value = TAVRO_TRY(base::parse_json(text, {.max_bytes = kSavedNotesReadMax, .max_depth = kSavedNotesDepthMax}));
  const json* format = member(value, "tavro_notes");
  if (format == nullptr || !base::json_unsigned(*format)) return std::unexpected(not_a_saved_meeting(id));
  const std::filesystem::path journal = saved_notes_journal_path(path);
  const std::filesystem::file_status journal_status = std::filesystem::symlink_status(journal, looked);
  if (!looked && std::filesystem::is_regular_file(journal_status)) {
    if (Result<std::string> lines = base::read_file(journal, kSavedNotesReadMax)) journal_fold(value, *lines);
  }
  return value;
}

Result<void> saved_notes_remove(const std::filesystem::path& folder, std::string_view id) {
  if (!saved_notes_id_valid(id)) return std::unexpected(not_a_saved_meeting(id));
  const std::filesystem::path path = saved_notes_path(folder, id);
  std::error_code removed;
  if (!std::filesystem::remove(path, removed) || removed) {
    return fail(ErrorKind::Io, removed ? removed.message() : std::string("the file does not exist"));
  }
  std::error_code ignored;
  std::filesystem::remove(saved_notes_journal_path(path), ignored);
  return {};
}

}  // namespace tavro::app::meeting
