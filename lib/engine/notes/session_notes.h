// The live notes a translating session's worker keeps itself: a keeper of 24 lines a round, 700 tokens and no
// final wait, whose rounds ask the session's Translator through the yielding plain request between two
// translations; and, when asked for, the notes' translation back into the meeting's language
// ("engine/notes/bilingual_notes.h").
//
//   inputs.notes_work = std::make_shared<SessionNotes>(stop);          // when the session's notes are on
//   notes.push_line(line);                                              // every line the worker publishes
//   if (notes.pass_due(now)) if (auto changed = notes.pass(translator, glossary, give_way)) send(*changed);
//
// The worker's thread only.
#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "base/clock.h"
#include "engine/notes/bilingual_notes.h"
#include "engine/notes/notes_keeper.h"
#include "engine/services/request_model.h"
#include "engine/shared_values.h"

namespace tavro::engine {

// kEagerStops: below this many stopped rounds in a row, a round gives way to more kinds of waiting work.
inline constexpr std::uint32_t kEagerStops = 3;

class SessionNotes final : public NotesWork {
 public:
  // SessionNotes: `stop` is the session's stop flag; every round gives way to it.
  explicit SessionNotes(SharedFlag stop);

  bool has_notes() const override { return true; }
  MeetingNotes current() const override { return keeper_.notes; }
  // push_line: notes_push_line with the line's cue and queueing time.
  void push_line(const NotesLine& line) override;
  // update: notes_update, stopped by the session's stop flag or `deadline`; the notes as they are without a
  // Translator.
  MeetingNotes update(SessionTranslator& translator, std::string_view glossary_text, base::SteadyTime deadline,
                      const base::Clock& clock) override;
  void set_translation(bool on) override { bilingual_set(bilingual_, on); }
  // translate_final: bilingual_drain of `notes` until the stop flag or `deadline`, then their payload.
  void translate_final(SessionTranslator& translator, const MeetingNotes& notes, std::string_view glossary_text,
                       std::string_view second_glossary_text, base::SteadyTime deadline,
                       const base::Clock& clock) override;
  std::optional<Event::NotesTranslated> take_translation() override { return std::exchange(ready_, std::nullopt); }
  // pass_due: notes_due.
  bool pass_due(base::SteadyTime now) override;
  // pass: notes_step now, giving way eagerly while fewer than kEagerStops rounds were stopped in a row; a
  // copy of the notes when it was done with a change.
  std::optional<MeetingNotes> pass(SessionTranslator& translator, std::string_view glossary_text, base::SteadyTime now,
                                   const NotesGiveWay& give_way) override;
  // translation_due: bilingual_due over the current notes.
  bool translation_due(base::SteadyTime now) override { return bilingual_due(bilingual_, keeper_.notes, now); }
  // translate: one bilingual_translate of the current notes, then their payload when it changed.
  void translate(SessionTranslator& translator, std::string_view glossary_text, std::string_view second_glossary_text,
                 base::SteadyTime now, const translate::StopTest& stop) override;

  const NotesKeeper& keeper() const { return keeper_; }
  const BilingualNotes& bilingual() const { return bilingual_; }

 private:
  SharedFlag stop_;
  NotesKeeper keeper_;
  BilingualNotes bilingual_;
  std::optional<Event::NotesTranslated> ready_;  // the last payload not yet taken
};

}  // namespace tavro::engine
