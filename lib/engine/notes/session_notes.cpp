/*
 * Keeps live notes in step with a session's own translations: push_line() fills the keeper, pass()
 * or update() turns waiting lines into notes, and translate() or translate_final() renders notes
 * into the other language and leaves the payload in ready_ until it is taken. Each call that needs
 * a model first gets the Translator from translator_in() and leaves the state alone without one.
 * The session's stop flag is part of every stop test handed on.
 */
#include "engine/notes/session_notes.h"

#include <utility>

#include "base/log.h"
#include "engine/models/loaded_translator.h"
#include "engine/notes/notes_rounds.h"
#include "engine/shared_values.h"

namespace tavro::engine {

SessionNotes::SessionNotes(SharedFlag stop) : stop_(std::move(stop)), keeper_(notes_keeper_new(kTranslatorNotes)) {}

void SessionNotes::push_line(const NotesLine& line) {
  notes_push_line(
      keeper_,
      MeetingLine{.heard = line.text, .translation = line.translation, .speaker = line.speaker_name, .id = line.id},
      line.opens_topic, line.at);
}

bool SessionNotes::pass_due(base::SteadyTime now) { return notes_due(keeper_, now); }

MeetingNotes SessionNotes::update(SessionTranslator& translator, std::string_view glossary_text,
                                  base::SteadyTime deadline, const base::Clock& clock) {
  translate::Translator* own = translator_in(translator);
  if (own == nullptr) return keeper_.notes;
  return notes_update(
      keeper_, notes_model(*own), glossary_text, [&] { return deadline_or_stop(stop_, deadline, clock); }, clock);
}

std::optional<MeetingNotes> SessionNotes::pass(SessionTranslator& translator, std::string_view glossary_text,
                                               base::SteadyTime now, const NotesGiveWay& give_way) {
  translate::Translator* own = translator_in(translator);
  if (own == nullptr) return std::nullopt;
  // Read once before the round, so give_way gets the same value however often it is asked. With
  // kEagerStops at 3, rounds starting at 0, 1 or 2 stops are eager and one starting at 3 is not.
  const bool eager = keeper_.stops < kEagerStops;
  const StopCheck stop = [this, &give_way, eager] { return flag_is_set(stop_) || (give_way && give_way(eager)); };
  const NotesStepResult step = notes_step(keeper_, notes_model(*own), glossary_text, now, stop);
  if (!step) base::log_line("tavro-engine", "live notes: " + step.error().display());
  // An error ends here, in the log. The caller gets the same empty result as for a round that was
  // skipped or changed nothing.
  if (!step || !*step || !(*step)->changed) return std::nullopt;
  return keeper_.notes;
}

void SessionNotes::translate(SessionTranslator& translator, std::string_view glossary_text,
                             std::string_view second_glossary_text, base::SteadyTime now,
                             const translate::StopTest& stop) {
  translate::Translator* own = translator_in(translator);
  if (own == nullptr) return;
  const translate::StopTest give_way = [this, &stop] { return flag_is_set(stop_) || (stop && stop()); };
  (void)bilingual_translate(bilingual_, *own, keeper_.notes, {glossary_text, second_glossary_text}, now, give_way);
  // A new payload replaces one that was not taken yet; without a new one ready_ keeps what it
  // holds.
  if (auto payload = bilingual_notes_update(bilingual_, keeper_.notes, own->pack)) ready_ = std::move(payload);
}

void SessionNotes::translate_final(SessionTranslator& translator, const MeetingNotes& notes,
                                   std::string_view glossary_text, std::string_view second_glossary_text,
                                   base::SteadyTime deadline, const base::Clock& clock) {
  translate::Translator* own = translator_in(translator);
  if (own == nullptr) return;
  bilingual_drain(
      bilingual_, *own, notes, {glossary_text, second_glossary_text},
      [&] { return deadline_or_stop(stop_, deadline, clock); }, clock);
  // Built from the notes passed in, the same ones that were drained, and not from keeper_.notes.
  // It is asked for even when the deadline cut the drain short.
  if (auto payload = bilingual_notes_update(bilingual_, notes, own->pack)) ready_ = std::move(payload);
}

}  // namespace tavro::engine
