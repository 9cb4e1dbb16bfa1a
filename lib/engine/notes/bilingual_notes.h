// The meeting notes translated back into the meeting's own language, one notes text at a time, in the idle
// moments of the translation worker, on the device's model: each translation is kept only when it is in
// the language asked for, keeps the text's numbers and does not turn a negation around. A text whose
// request fails twice is given up.
//
//   if (bilingual_due(bilingual, notes, now)) bilingual_translate(bilingual, translator, notes, glossaries, now, stop);
//   if (auto payload = bilingual_notes_update(bilingual, notes, translator.pack)) send(*payload);
//
// A notes text is model output that goes into a prompt: the request is built by the translation message
// builder, which keeps chat-template markers out. The translation worker's thread only; no lock.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "engine/event.h"
#include "engine/notes/notes_keeper.h"
#include "engine/records/notes_content.h"
#include "translate/model.h"
#include "translate/packs/language_pack.h"
#include "translate/translator.h"

namespace tavro::engine {

// The limits of a notes translation.
inline constexpr std::int32_t kNotesTextTokens = 400;
inline constexpr std::uint32_t kFailuresToGiveUp = 2;

// BilingualNotes: the translation worker's record of the notes' translations.
struct BilingualNotes {
  bool on = false;                                         // the user asked for them
  std::optional<base::SteadyTime> retry_at;                // no translation starts before it
  std::map<std::string, std::optional<std::string>> done;  // by trimmed text; none: given up
  std::map<std::string, std::uint32_t> failures;           // failed requests by text
  std::optional<Event::NotesTranslated> last_sent;
};

// NotesGlossaries: the two glossary texts the worker gives its own translations.
struct NotesGlossaries {
  std::string_view first;
  std::string_view second;
};

// StepOutcome: what one bilingual_translate did.
enum class StepOutcome : std::uint8_t { Handled = 0, Stopped = 1, Failed = 2 };

// notes_texts: the summary's text, each topic's title, each decision's text, each action's task, owner and
// due date; trimmed, empty ones and repeats left out.
std::vector<std::string_view> notes_texts(const MeetingNotes& notes);

// bilingual_due: on, the retry time reached (or none), and a notes text without an entry in `done`.
bool bilingual_due(const BilingualNotes& bilingual, const MeetingNotes& notes, base::SteadyTime now);

// bilingual_set: Command NotesTranslation: `on`, and the next payload is sent whole and at once; the
// translations made so far stay.
void bilingual_set(BilingualNotes& bilingual, bool on);

// bilingual_translate: the first open notes text translated with the reverse of `translator`'s pack over its
// engine (Handled, unchanged, without a reverse pack or an open text). Stopped: retry after 3 s. Failed: one
// more failure (the second gives the text up) and retry after 15 s. An answer in another language is asked
// once more with the pack's retry note; the translation is kept only when the trimmed answer is not empty,
// is in the language asked for, has the text's numbers and keeps its negations; else the text is given up.
StepOutcome bilingual_translate(BilingualNotes& bilingual, translate::Translator& translator, const MeetingNotes& notes,
                                NotesGlossaries glossaries, base::SteadyTime now, const translate::StopTest& stop);

// bilingual_drain: bilingual_translate until no text is open, `stop` says so, a step was stopped or the
// translations were switched off; failed steps go on, and retry times are not waited for.
void bilingual_drain(BilingualNotes& bilingual, translate::Translator& translator, const MeetingNotes& notes,
                     NotesGlossaries glossaries, const translate::StopTest& stop, const base::Clock& clock);

// bilingual_notes_update: when on with a reverse pack of `pack`: forgets texts that left the notes, and
// gives the pairs translated so far unless they are what was sent last.
std::optional<Event::NotesTranslated> bilingual_notes_update(BilingualNotes& bilingual, const MeetingNotes& notes,
                                                             const translate::LanguagePack& pack);

// text_cache_retain: keeps the entries whose text is in `texts`.
void text_cache_retain(std::map<std::string, std::optional<std::string>>& cache, const std::set<std::string>& texts);

// failure_counts_retain: keeps the entries whose text is in `texts`.
void failure_counts_retain(std::map<std::string, std::uint32_t>& counts, const std::vector<std::string_view>& texts);

}  // namespace tavro::engine
