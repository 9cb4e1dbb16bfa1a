#include "meeting/commands/saved_list.h"

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <utility>
#include <vector>

#include "base/json.h"
#include "base/text.h"
#include "base/unicode.h"
#include "meeting/saved_notes/notes_file.h"
#include "meeting/saved_notes/notes_folder.h"
#include "meeting/saved_notes/notes_id.h"
#include "meeting/saved_notes/notes_retention.h"

namespace tavro::app::meeting {
namespace {

using nlohmann::json;

constexpr std::string_view kEllipsis = "\u2026";

const json* member(const json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

json member_or_null(const json& object, std::string_view key) {
  const json* value = member(object, key);
  return value != nullptr ? *value : json(nullptr);
}

// searched_texts: the texts of the notes, of their translation, of the marks and of the transcript, in order.
std::vector<std::string> searched_texts(const json& saved) {
  std::vector<std::string> texts;
  if (const json* notes = member(saved, "notes")) json_strings(*notes, texts);
  if (const json* translation = member(saved, "translation")) {
    if (const json* notes = member(*translation, "notes")) json_strings(*notes, texts);
  }
  if (const json* marks = member(saved, "marks")) json_strings(*marks, texts);
  if (const json* transcript = member(saved, "transcript")) json_strings(*transcript, texts);
  return texts;
}

json list_entry(const std::string& id, const json& saved, json match) {
  const json* notes = member(saved, "notes");
  json summary = nullptr;
  json topics = json::array();
  if (notes != nullptr) {
    if (const json* part = member(*notes, "summary")) summary = member_or_null(*part, "text");
    if (const json* list = member(*notes, "topics"); list != nullptr && list->is_array()) {
      for (const json& topic : *list) topics.push_back(member_or_null(topic, "title"));
    }
  }
  const json* transcript = member(saved, "transcript");
  const bool has_transcript = transcript != nullptr && transcript->is_array();
  return {{"id", id},
          {"started", member_or_null(saved, "started")},
          {"updated", member_or_null(saved, "updated")},
          {"summary", std::move(summary)},
          {"topics", std::move(topics)},
          {"transcript", has_transcript},
          {"languages", member_or_null(saved, "languages")},
          {"opening", has_transcript && !transcript->empty() ? transcript->front() : json(nullptr)},
          {"match", std::move(match)}};
}

// entry_matching: the list entry of a saved-meeting file that matches `search` (any, when it is empty), or none
// for another name, a file that cannot be read as saved notes, or one that does not match.
std::optional<json> entry_matching(const std::filesystem::path& folder, const std::filesystem::directory_entry& entry,
                                   std::string_view search) {
  const std::string name = entry.path().filename().string();
  if (!base::is_valid_utf8(name)) return std::nullopt;
  const std::optional<std::string> id = saved_notes_id_of_file(name);
  if (!id) return std::nullopt;
  auto saved = saved_notes_read(folder, *id);
  if (!saved) return std::nullopt;
  json match = nullptr;
  if (!search.empty()) {
    for (const std::string& text : searched_texts(*saved)) {
      if (auto snippet = notes_match_snippet(text, search)) {
        match = std::move(*snippet);
        break;
      }
    }
    if (match.is_null()) return std::nullopt;
  }
  return list_entry(*id, *saved, std::move(match));
}

std::uint64_t started_of(const json& entry) { return base::json_unsigned(entry.at("started")).value_or(0); }

}  // namespace

std::string notes_search_text(std::string_view query) { return base::to_lower(base::trim_white_space(query)); }

std::optional<std::string> notes_match_snippet(std::string_view text, std::string_view search) {
  const std::string lowered = base::to_lower(text);
  const std::size_t at = lowered.find(search);
  if (at == std::string::npos) return std::nullopt;
  const std::u32string chars = base::code_points(text);
  const std::size_t length = chars.size();
  const std::size_t h = std::min(base::code_points(std::string_view(lowered).substr(0, at)).size(), length);
  const std::size_t n = base::code_points(search).size();
  const std::size_t from = h > kSnippetBefore ? h - kSnippetBefore : 0;
  const std::size_t reach = h + n + kSnippetAfter;
  const std::size_t to = std::min(length, reach);
  std::string snippet;
  if (h > kSnippetBefore) snippet += kEllipsis;
  snippet += base::utf32_to_utf8(std::u32string_view(chars).substr(from, to - from));
  if (reach < length) snippet += kEllipsis;
  return snippet;
}

std::vector<json> saved_notes_entries(const std::filesystem::path& folder, const SavedNotesLoad& load) {
  std::vector<json> entries;
  std::error_code listed;
  for (auto it = std::filesystem::directory_iterator(folder, listed);
       !listed && it != std::filesystem::directory_iterator(); it.increment(listed)) {
    if (std::optional<json> entry = load(*it)) entries.push_back(std::move(*entry));
  }
  return entries;
}

json saved_notes_search(const std::filesystem::path& folder, std::string_view search) {
  std::vector<json> entries = saved_notes_entries(
      folder, [&](const std::filesystem::directory_entry& entry) { return entry_matching(folder, entry, search); });
  std::stable_sort(entries.begin(), entries.end(),
                   [](const json& a, const json& b) { return started_of(a) > started_of(b); });
  json meetings = json::array();
  for (json& entry : entries) meetings.push_back(std::move(entry));
  return meetings;
}

json saved_notes_list_json(core::App& app, std::string_view query) {
  const std::filesystem::path folder = saved_notes_dir(app);
  return {{"dir", folder.string()},
          {"meetings", saved_notes_search(folder, notes_search_text(query))},
          {"keep", notes_retention_status(app)}};
}

}  // namespace tavro::app::meeting
