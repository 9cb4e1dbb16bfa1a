// The list of saved meetings the saved-meetings window shows, and its search: one entry per readable
// saved-meeting file of the notes folder, newest first, with a snippet around the first text that holds the
// search text.
//
//   nlohmann::json meetings = saved_notes_search(folder, "launch");    // [{"id", "started", ..., "match"}]
//   notes_match_snippet("The launch moved to May", "launch");         // "The launch moved to May"
//
// The folder's content is outside input: names that are no saved-meeting file are never read, and files that
// cannot be read, are too large or too deep, or are no saved notes are left out, never an error.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tavro::app::core {
class App;
}

namespace tavro::app::meeting {

// kSnippetBefore, kSnippetAfter: the characters a snippet keeps before the hit and after it.
inline constexpr std::size_t kSnippetBefore = 30;
inline constexpr std::size_t kSnippetAfter = 50;

// notes_search_text: `query` trimmed of white space and lower-cased; empty: no search.
std::string notes_search_text(std::string_view query);

// notes_match_snippet: none when the lower-cased `text` does not hold `search` (a notes_search_text, not
// empty); else the text's own characters from h - kSnippetBefore up to h + n + kSnippetAfter, "…" in front
// when something was cut there and at the end likewise. Characters are Unicode scalar values; h counts those
// before the hit in the lower-cased text, capped at the text's length (a lower case may be longer, as "İ"'s
// is), n those of `search`.
std::optional<std::string> notes_match_snippet(std::string_view text, std::string_view search);

// SavedNotesLoad: the list entry of one entry of the notes folder, or none when it is not one to list.
using SavedNotesLoad = std::function<std::optional<nlohmann::json>(const std::filesystem::directory_entry& entry)>;

// saved_notes_entries: what `load` gives for each entry of `folder`, in the order the listing gives them; an
// entry the listing fails on ends the listing there (what came before stays), and one `load` rejects is left
// out. A folder that is missing or cannot be listed gives none. Ordering and limits are the caller's.
std::vector<nlohmann::json> saved_notes_entries(const std::filesystem::path& folder, const SavedNotesLoad& load);

// saved_notes_search: the entries of the saved meetings in `folder` that match `search` (every readable one
// when it is empty, "match" null then), sorted by "started", largest first (missing counts as 0; equal ones in
// the order the folder gave them). A folder that is missing or cannot be listed gives an empty array.
nlohmann::json saved_notes_search(const std::filesystem::path& folder, std::string_view search);

// saved_notes_list_json: {"dir": the notes folder, "meetings": saved_notes_search of the query's search text,
// "keep": notes_retention_status}.
nlohmann::json saved_notes_list_json(core::App& app, std::string_view query);

}  // namespace tavro::app::meeting
