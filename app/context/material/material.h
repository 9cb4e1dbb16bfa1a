// The meeting's material: the terms of text the user pasted, the corrections of misheard terms made during the
// meeting and the calendar event last opened, kept in the App's state (`materials`, in memory only) and merged into
// one list of glossary entries for the live session: a session being configured takes it
// (material_terms_into), and a running one is handed it again after every change (material_hand_over).
//
//   nlohmann::json status = material_set(app, "Q3 budget with Minsu Kim");   // {"terms": [...], ...}
//   auto kept = material_correct(app, "cooper netties", "Kubernetes", true);  // also a glossary line
//   material_terms_into(app, config);                                        // in session_config_build
//
// The record's lock is never held while another is taken: every change lets it go before it asks the engine
// slot for the running session, and the keep step of a correction runs after it. Any thread.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "context/material/meeting_materials.h"
#include "core/records/meeting_followers.h"
#include "engine/session_config.h"

namespace tavro::app::core {
class App;
}

namespace tavro::app::context {

// The limits of a corrected phrase (the caption page applies the same).
inline constexpr std::size_t kPhraseMaxWords = 5;
inline constexpr std::size_t kPhraseMaxChars = 60;

// The refusal of a correction whose phrases do not pass term_phrase_clean or are equal.
inline constexpr std::string_view kInvalid = "invalid";

// terms_without_repeats: `first` then `second`, each entry copied whole, leaving out an entry whose lower-cased
// source an earlier one had.
std::vector<translate::GlossaryEntry> terms_without_repeats(const std::vector<translate::GlossaryEntry>& first,
                                                            const std::vector<translate::GlossaryEntry>& second);

// material_merged: the corrections, then the event's entries, then the pasted terms, a repeated lower-cased
// source left out: a correction wins over the event and the material, the event over the material.
std::vector<translate::GlossaryEntry> material_merged(const MeetingMaterials& record);

// material_status: the pages' view of `record`: {"terms": [source...], "corrected": [{"term", "heard"}...],
// "event": null or {"title", "start": null or {"date", "time" (or null), "utc"}, "attendees", "terms"}}.
nlohmann::json material_status(const MeetingMaterials& record);

// term_phrase_clean: `text` with each of "|,;~()" and every white-space or control character made a blank,
// its words joined with one space; none when that is empty, over kPhraseMaxWords words or over kPhraseMaxChars
// characters. Nothing it answers can add a field to a glossary line.
std::optional<std::string> term_phrase_clean(std::string_view text);

// glossary_with_correction: `glossary` with the line "term | | ~heard" added after its text without trailing
// white space (and a line feed when that is not empty); none when an entry of it already has `term` as its
// source and `heard` among its mis-hearings (ignoring ASCII case).
std::optional<std::string> glossary_with_correction(const std::string& glossary, const std::string& heard,
                                                    const std::string& term);

// materials: this App's meeting material, corrections and calendar event (one of AppState::features).
MaterialsSlot& materials(const core::App& app);

// material_session_terms: the merged list of the record now (material_merged under its lock).
std::vector<translate::GlossaryEntry> material_session_terms(core::App& app);

// material_terms_into: puts material_session_terms in `config` as the session's material terms (replacing
// what it held). A step of the session's configuration, after its glossary packs and jargon.
void material_terms_into(core::App& app, engine::SessionConfig& config);

// material_hand_over: with a session running, hands it material_session_terms (controls_set_material); a
// session that has just ended drops it. Nothing without one: the next session's configuration takes the list.
void material_hand_over(core::App& app);

// The six commands' bodies; each answers the status object of the record as it left it.
// material_set: the terms of `text` (term_candidates; the text itself is not kept) replace the pasted terms.
nlohmann::json material_set(core::App& app, std::string_view text);
// material_clear: no pasted terms; the corrections and the event stay.
nlohmann::json material_clear(core::App& app);
// material_terms: the status, nothing changed.
nlohmann::json material_terms(core::App& app);
// material_correct: `term` is what was said where `heard` was heard: the correction goes in front, its
// mis-hearings gathered (one per ASCII-case-insensitive text). With `keep`, also a line of the user's glossary
// through settings::glossary_edit. Errors: kInvalid (nothing changed), or the save's error (the correction
// stays in force).
[[nodiscard]] Result<nlohmann::json> material_correct(core::App& app, std::string_view heard, std::string_view term,
                                                      bool keep);
// material_event_put: `event` replaces the calendar event. material_event_clear: no calendar event.
nlohmann::json material_event_put(core::App& app, MaterialEvent event);
nlohmann::json material_event_clear(core::App& app);

// material_new_session: the meeting the corrections belonged to has ended: they go, and the list is handed
// over. The pasted terms and the event stay until the user clears them.
void material_new_session(core::App& app);

// material_dismiss_term: the user put off `text` among the term suggestions: its trimmed, lower-cased form joins
// the dismissed set (even when empty).
void material_dismiss_term(core::App& app, std::string_view text);

// SuggestionOrigin, SuggestionSources: what the term suggestions may offer from the record (and, as Meetings,
// from the saved meetings: "context/terms/term_suggest.h").
enum class SuggestionOrigin { Person, Event, Material, Meetings };
struct SuggestionSources {
  std::vector<std::pair<std::string, SuggestionOrigin>> candidates;
  std::set<std::string> dismissed;
};

// material_suggestion_sources: the event's attendees (Person), then its shown terms (Event), then the sources
// of the pasted terms that were not seen only at sentence starts (Material), each in order; and a copy of the
// dismissed set.
SuggestionSources material_suggestion_sources(core::App& app);

// material_meeting_follower: a meeting that ended takes its corrections with it (material_new_session); the
// pasted material and the calendar event stay until the user clears them.
core::MeetingFollower material_meeting_follower(core::App& app);

}  // namespace tavro::app::context
