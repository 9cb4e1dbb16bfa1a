// Shortening the closed parts of the running summary: a part of four or more sentences is rewritten by the
// model in a round of its own, and the shorter text replaces the part only when it is lighter, has at most
// three sentences, is in the notes' language and says nothing the part and the names and terms it mentions
// do not say.
//
//   NotesStepResult r = shorten_summary_part(keeper, notes_model(translator), names, clock.now(), give_way);
//
// Changes only the keeper it is given; the keeper's thread.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/clock.h"
#include "engine/notes/notes_keeper.h"
#include "engine/notes/notes_model.h"

namespace tavro::engine {

// The shortening request's fixed instruction and the label of its request text.
inline constexpr std::string_view kShortenInstruction =
    "You shorten one part of a meeting's summary. Rewrite it in at most three short sentences, in the language it "
    "is written in. Keep what was decided, who does what and by when, the numbers, the names and the main "
    "subjects; leave out the rest. Use only what the part says: add nothing and change no number or name. Answer "
    "only with JSON: {\"summary\": \"the shortened part\"}";
inline constexpr std::string_view kShortenLabel = "Summary part: ";

// shorten_summary_part: one shortening round for the part at the front of the queue (done, unchanged, when
// the queue is empty). Stopped: the part stays first and no round comes before 3 s. Failed: the part leaves
// the queue with its text and no round comes before 15 s. Answered: it leaves the queue, and the answer goes
// through condensed_summary. Consumes no line and counts no failure or stop.
NotesStepResult shorten_summary_part(NotesKeeper& keeper, const NotesModel& model, std::string_view names_and_terms,
                                     base::SteadyTime now, const StopCheck& stop);

// condensed_summary: the answer's "summary" for closed part `part` when it passes every check, then the
// notes' summary joined again; done, changed then, else unchanged.
NotesDone condensed_summary(NotesKeeper& keeper, std::size_t part, std::string_view answer,
                            const translate::LanguagePack& pack, std::string_view names_and_terms);

}  // namespace tavro::engine
