#include "context/terms/term_suggest.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "base/unicode.h"
#include "context/terms/term_rules.h"
#include "core/app.h"
#include "core/state/app_state.h"
#include "meeting/saved_notes/notes_file.h"
#include "meeting/saved_notes/notes_folder.h"
#include "translate/glossary/term_candidates.h"

namespace tavro::app::context::terms {
namespace {

using nlohmann::json;

std::string_view origin_word(SuggestionOrigin origin) {
  switch (origin) {
    case SuggestionOrigin::Person: return "person";
    case SuggestionOrigin::Event: return "event";
    case SuggestionOrigin::Material: return "material";
    case SuggestionOrigin::Meetings: return "meetings";
  }
  return "material";
}

// The strings of one saved meeting that may say terms.
std::vector<std::string> meeting_texts(const json& meeting) {
  std::vector<std::string> texts;
  if (!meeting.is_object()) return texts;
  for (const char* key : {"notes", "marks", "transcript"}) {
    if (const auto at = meeting.find(key); at != meeting.end()) meeting::json_strings(*at, texts);
  }
  return texts;
}

// One meeting's terms: lower-cased key to the form first met, keys in byte order.
std::map<std::string, std::string> meeting_terms_of(const std::vector<std::string>& texts) {
  std::map<std::string, std::string> found;
  for (const std::string& text : texts) {
    for (translate::GlossaryEntry& entry : translate::term_candidates(text)) {
      if (entry.exact_case || !term_offerable(entry.source)) continue;
      found.try_emplace(base::to_lower(entry.source), std::move(entry.source));
    }
  }
  return found;
}

}  // namespace

json suggestions_json(std::span<const TermSuggestion> suggestions) {
  json list = json::array();
  for (const TermSuggestion& s : suggestions) {
    list.push_back({{"term", s.term}, {"from", origin_word(s.from)}, {"meetings", s.meetings}});
  }
  return list;
}

MeetingTerms meeting_terms_read(const std::filesystem::path& folder, std::span<const NotesFileStamp> listing) {
  struct Counted {
    std::string shown;
    std::uint64_t meetings = 0;
  };
  std::vector<Counted> counted;  // in order of first appearance
  std::unordered_map<std::string, std::size_t> at;
  for (const NotesFileStamp& file : listing) {
    Result<json> meeting = meeting::saved_notes_read(folder, file.id);
    if (!meeting) continue;
    for (auto& [key, shown] : meeting_terms_of(meeting_texts(*meeting))) {
      const auto [it, fresh] = at.try_emplace(key, counted.size());
      if (fresh) {
        counted.push_back({std::move(shown), 1});
      } else {
        ++counted[it->second].meetings;
      }
    }
  }
  MeetingTerms terms;
  for (Counted& term : counted) {
    if (term.meetings >= 2) terms.emplace_back(std::move(term.shown), term.meetings);
  }
  std::ranges::stable_sort(terms, [](const auto& a, const auto& b) { return a.second > b.second; });
  return terms;
}

MeetingTerms MeetingTermCache::terms(const std::filesystem::path& folder, std::span<const NotesFileStamp> listing) {
  {
    std::lock_guard lock(mutex_);
    if (content_ && content_->folder == folder && std::ranges::equal(content_->files, listing)) {
      return content_->terms;
    }
  }
  MeetingTerms terms = meeting_terms_read(folder, listing);
  std::optional<Content> fresh = Content{folder, {listing.begin(), listing.end()}, terms};
  {
    std::lock_guard lock(mutex_);
    std::swap(content_, fresh);
  }  // the content replaced is dropped after the lock is let go
  return terms;
}

MeetingTermCache& MeetingTermCache::process() {
  static MeetingTermCache cache;
  return cache;
}

std::vector<TermSuggestion> suggestions_list(std::string_view glossary, const SuggestionSources& sources,
                                             const MeetingTerms& meetings) {
  std::set<std::string> excluded = glossary_keys(glossary);
  excluded.insert(sources.dismissed.begin(), sources.dismissed.end());
  std::vector<TermSuggestion> list;
  for (const auto& [text, origin] : sources.candidates) {
    if (term_offerable(text) && excluded.insert(base::to_lower(text)).second) list.push_back({text, origin, 0});
  }
  std::size_t from_meetings = 0;
  for (const auto& [text, count] : meetings) {
    if (from_meetings == kMeetingSuggestionsMax) break;
    if (!excluded.insert(base::to_lower(text)).second) continue;
    list.push_back({text, SuggestionOrigin::Meetings, count});
    ++from_meetings;
  }
  if (list.size() > kSuggestionsMax) list.resize(kSuggestionsMax);
  return list;
}

json term_suggestions(core::App& app) {
  const std::string glossary = app.state().settings.copy().glossary;
  const SuggestionSources sources = material_suggestion_sources(app);
  const std::filesystem::path folder = meeting::saved_notes_dir(app);
  const std::vector<NotesFileStamp> listing = recent_saved_notes(folder);
  const MeetingTerms meetings = MeetingTermCache::process().terms(folder, listing);
  return suggestions_json(suggestions_list(glossary, sources, meetings));
}

json term_suggestions_async(core::App& app) {
  try {
    return term_suggestions(app);
  } catch (...) {
    return json::array();
  }
}

}  // namespace tavro::app::context::terms
