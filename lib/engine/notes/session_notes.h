// The live notes a translating session's worker keeps itself: a keeper of 24 lines a round, 700 tokens and no
// final wait, whose rounds ask the session's Translator through the yielding plain request between two
// translations. The notes' translation into the other language is not made here: those calls do nothing.
//
//   inputs.notes_work = std::make_shared<SessionNotes>(stop);          // when the session's notes are on
//   notes.push_line(line);                                              // every line the worker publishes
//   if (notes.pass_due(now)) if (auto changed = notes.pass(translator, glossary, give_way)) send(*changed);
//
// The worker's thread only.
#pragma once

#include <optional>
#include <string_view>

#include "base/clock.h"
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
  void translate_final(const MeetingNotes&, base::SteadyTime) override {}
  std::optional<Event::NotesTranslated> take_translation() override { return std::nullopt; }
  // pass_due: notes_due.
  bool pass_due(base::SteadyTime now) override;
  // pass: notes_step now, giving way eagerly while fewer than kEagerStops rounds were stopped in a row; a
  // copy of the notes when it was done with a change.
  std::optional<MeetingNotes> pass(SessionTranslator& translator, std::string_view glossary_text, base::SteadyTime now,
                                   const NotesGiveWay& give_way) override;
  bool translation_due(base::SteadyTime) override { return false; }
  void translate(SessionTranslator&) override {}

  const NotesKeeper& keeper() const { return keeper_; }

 private:
  SharedFlag stop_;
  NotesKeeper keeper_;
};

}  // namespace tavro::engine
