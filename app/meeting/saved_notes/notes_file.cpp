#include "meeting/saved_notes/notes_file.h"

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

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

json saved_notes_json(const core::MeetingNotesState& record, std::uint64_t now_ms) {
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

std::string saved_notes_text(const core::MeetingNotesState& record, std::uint64_t now_ms) {
  return base::dump_json(saved_notes_json(record, now_ms), 2);
}

std::optional<std::string> saved_notes_write(core::MeetingNotesState& record, std::uint64_t now_ms) {
  if (!record.file) return std::nullopt;
  const std::filesystem::path& file = *record.file;
  std::optional<std::string> error;
  std::error_code made;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), made);
  if (made) {
    error = write_error_text({kNotesFolderStep, made});
  } else if (auto written = base::write_file_atomic_reasoned(file, saved_notes_text(record, now_ms)); !written) {
    error = write_error_text(written.error());
  }
  record.error = error;
  return error;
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
  return value;
}

Result<void> saved_notes_remove(const std::filesystem::path& folder, std::string_view id) {
  if (!saved_notes_id_valid(id)) return std::unexpected(not_a_saved_meeting(id));
  std::error_code removed;
  if (!std::filesystem::remove(saved_notes_path(folder, id), removed) || removed) {
    return fail(ErrorKind::Io, removed ? removed.message() : std::string("the file does not exist"));
  }
  return {};
}

}  // namespace tavro::app::meeting
