// Term suggestions: terms the settings page offers to add to the user's glossary, from the meeting at hand (the
// calendar event's people and terms, the pasted material) and from terms found in two or more of the recent
// saved meetings. Worked out afresh on every ask; only what the saved meetings gave is cached, process-wide,
// for as long as the notes folder's listing stays the same.
//
//   nlohmann::json list = term_suggestions_async(app);
//   // [{"term": "Minsu Kim", "from": "person", "meetings": 0}, {"term": "Kubernetes", "from": "meetings",
//   //   "meetings": 3}, ...]
//
// The saved-notes files are outside input: foreign or broken ones are skipped without notice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "context/material/material.h"
#include "context/terms/recent_saved_notes.h"

namespace tavro::app::core {
class App;
}

namespace tavro::app::context::terms {

// kMeetingSuggestionsMax: the most terms taken from the saved meetings; kSuggestionsMax: the longest list.
inline constexpr std::size_t kMeetingSuggestionsMax = 12;
inline constexpr std::size_t kSuggestionsMax = 24;

// TermSuggestion: one suggested term as written where it was found; `meetings` is the number of saved
// meetings that said it (at least 2) for SuggestionOrigin::Meetings, else 0.
struct TermSuggestion {
  std::string term;
  SuggestionOrigin from = SuggestionOrigin::Material;
  std::uint64_t meetings = 0;

  friend bool operator==(const TermSuggestion&, const TermSuggestion&) = default;
};

// suggestions_json: [{"term", "from": "person" | "event" | "material" | "meetings", "meetings"}...] in order.
nlohmann::json suggestions_json(std::span<const TermSuggestion> suggestions);

// MeetingTerms: terms of the saved meetings as first written, with the number of meetings that said them.
using MeetingTerms = std::vector<std::pair<std::string, std::uint64_t>>;

// meeting_terms_read: reads the listed files of `folder` in order (meeting::saved_notes_read; a file that
// fails is skipped) and gathers the terms of each meeting's "notes", "marks" and "transcript" strings
// (translate::term_candidates; one seen only at sentence starts, or not term_offerable, left out). A term counts
// once per meeting, in the form of the first meeting that said it; those said in two or more meetings, most
// meetings first, then by first meeting read, then by lower-cased term in byte order.
MeetingTerms meeting_terms_read(const std::filesystem::path& folder, std::span<const NotesFileStamp> listing);

// MeetingTermCache: the last meeting_terms_read, kept with the folder and listing it was read from. The lock is
// held only to compare and copy or to store, never while files are read; two computations at once each use
// their own answer, and the last to store wins.
class MeetingTermCache {
 public:
  // terms: the cached terms when `folder` and `listing` equal those stored; else meeting_terms_read, stored.
  MeetingTerms terms(const std::filesystem::path& folder, std::span<const NotesFileStamp> listing);

  // process: the program's one cache, empty at start.
  static MeetingTermCache& process();

 private:
  struct Content {
    std::filesystem::path folder;
    std::vector<NotesFileStamp> files;
    MeetingTerms terms;
  };
  std::mutex mutex_;
  std::optional<Content> content_;
};

// suggestions_list: the candidates of `sources` in order, then up to kMeetingSuggestionsMax of `meetings`,
// each one term_offerable (the meeting terms already are) and not among glossary_keys of `glossary`, the
// dismissed set or the terms listed before it (all compared lower-cased); at most kSuggestionsMax.
std::vector<TermSuggestion> suggestions_list(std::string_view glossary, const SuggestionSources& sources,
                                             const MeetingTerms& meetings);

// term_suggestions: suggestions_json of suggestions_list over the glossary in force, the meeting's material
// and the process cache's terms of the saved-notes folder (recent_saved_notes). Reads files: it runs only on
// the blocking pool, through term_suggestions_async.
nlohmann::json term_suggestions(core::App& app);

// term_suggestions_async: term_suggestions as the commands' bodies ask for it, on the blocking pool where the
// command layer runs them (TaskPool::Blocking); a computation that throws answers []. It does not hand the work
// to the pool again and wait: a body waiting on its own pool could keep the program from ending.
nlohmann::json term_suggestions_async(core::App& app);

}  // namespace tavro::app::context::terms
