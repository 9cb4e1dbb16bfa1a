/*
 * Turns the side files of one folder into JSON list elements, and removes a session's files by its
 * id. A listing goes from the folder scan through a read of each entry, which yields an element or
 * nothing, to a sort by start time. Reading and deleting both put the name through the same id
 * check before they touch a file, so that check bounds what can be opened or removed. Nothing is
 * kept between calls: each one looks at the folder anew.
 */
#include "viewing/subtitles/saved_subtitles.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "base/files.h"
#include "base/json.h"
#include "base/text.h"
#include "viewing/subtitles/subtitle_keeping.h"

namespace tavro::app::viewing {
namespace {

using nlohmann::json;

constexpr std::string_view kJsonExtension = ".json";
// Bounds the count of digits only: the id stays text and is never turned into a number, so no
// value can overflow.
constexpr std::size_t kDigitsMost = 20;
// A side file is a few hundred bytes; anything far past that is no side file of ours.
constexpr std::size_t kSideFileMost = 1u << 20;
constexpr std::size_t kSideFileDepthMost = 16;

std::filesystem::path named(const std::filesystem::path& folder, std::string_view id, std::string_view extension) {
  return folder / (std::string(id) + std::string(extension));
}

json member_or_null(const json& side, const char* key) {
  const auto found = side.find(key);
  return found == side.end() ? json(nullptr) : *found;
}

}  // namespace

bool subtitles_id_valid(std::string_view id) {
  if (!id.starts_with(kSubtitlesPrefix)) return false;
  // With the prefix gone the rest must be digits to the end, which keeps "/" and "." out of the
  // paths built from an id.
  const std::string_view digits = id.substr(kSubtitlesPrefix.size());
  return !digits.empty() && digits.size() <= kDigitsMost &&
         std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<json> subtitles_read(const std::filesystem::path& folder, const std::filesystem::directory_entry& entry) {
  const std::string name = entry.path().filename().string();
  if (!base::is_valid_utf8(name) || !name.ends_with(kJsonExtension)) return std::nullopt;
  const std::string id = name.substr(0, name.size() - kJsonExtension.size());
  if (!subtitles_id_valid(id)) return std::nullopt;
  // A link or a device named like a side file is not one: it is never followed.
  std::error_code looked;
  // is_regular_file follows a link to its target, so a link to a real side file passes it;
  // is_symlink is what turns that link away.
  if (!entry.is_regular_file(looked) || entry.is_symlink(looked) || looked) return std::nullopt;
  const Result<std::string> text = base::read_file(entry.path(), kSideFileMost);
  if (!text || !base::is_valid_utf8(*text)) return std::nullopt;
  const Result<json> side = base::parse_json(*text, {.max_bytes = kSideFileMost, .max_depth = kSideFileDepthMost});
  if (!side || !side->is_object()) return std::nullopt;
  const auto format = side->find("tavro_subtitles");
  if (format == side->end() || !base::json_unsigned(*format)) return std::nullopt;
  // Every key is set even when the side file lacks it, since the sort in saved_subtitles_list
  // looks up "started" in a const element, where the key must exist. The "srt" and "vtt" paths are
  // built from the id without a look at whether those files exist.
  return json{{"cues", member_or_null(*side, "cues")},           {"id", id},
              {"languages", member_or_null(*side, "languages")}, {"srt", named(folder, id, ".srt").string()},
              {"started", member_or_null(*side, "started")},     {"updated", member_or_null(*side, "updated")},
              {"vtt", named(folder, id, ".vtt").string()}};
}

std::vector<json> saved_subtitles_entries(const std::filesystem::path& folder) {
  std::vector<json> out;
  std::error_code failed;
  std::filesystem::directory_iterator listing(folder, failed);
  if (failed) return out;
  for (const std::filesystem::directory_iterator end; listing != end; listing.increment(failed)) {
    // An error midway ends the scan but keeps the elements gathered so far.
    if (failed) break;
    if (std::optional<json> element = subtitles_read(folder, *listing)) out.push_back(std::move(*element));
  }
  return out;
}

json saved_subtitles_list(const std::filesystem::path& folder) {
  std::vector<json> sessions = saved_subtitles_entries(folder);
  // A missing, negative or textual "started" counts as 0, so it sorts after every positive one and
  // ties with a real 0.
  const auto started = [](const json& element) { return base::json_unsigned(element["started"]).value_or(0); };
  std::ranges::stable_sort(sessions, [&](const json& a, const json& b) { return started(a) > started(b); });
  return {{"dir", folder.string()}, {"sessions", std::move(sessions)}};
}

Result<void> subtitles_delete_files(const std::filesystem::path& folder, std::string_view id) {
  if (!subtitles_id_valid(id)) return fail(ErrorKind::InvalidInput, "not a saved session: " + std::string(id));
  // The side file goes first: if a later removal fails, the session is already out of the list,
  // though its captions may remain. A second call with the same id can finish the work, as missing
  // files are no failure.
  for (const std::string_view extension : {".json", ".srt", ".vtt"}) {
    std::error_code removed;
    // remove() takes a link itself away, never what it points to.
    (void)std::filesystem::remove(named(folder, id, extension), removed);
    if (removed && removed != std::errc::no_such_file_or_directory) return fail(ErrorKind::Io, removed.message());
  }
  return {};
}

}  // namespace tavro::app::viewing
