// Checking the model's answer to a notes round against the round's lines and merging what they bear out
// into the notes: summary sentences, topics, decisions and action items, each dropped when it is not in the
// target language, repeats what the notes hold, or says a word that neither the lines it cites (with their
// neighbours, translations and speakers) nor the names and terms they mention say. Nothing is repaired: an
// action whose owner no cited line names keeps its task and loses its owner.
//
//   NotesDone done = notes_apply_answer(keeper, reply, used, translator.pack, names_and_terms, clock.now());
//   if (done.changed) (void)events.send(Event::Notes{keeper.notes});
//
// Changes only the keeper it is given; the keeper's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "engine/notes/notes_keeper.h"
#include "translate/packs/language_pack.h"

namespace tavro::engine {

// NotesDone: a round that reached its end; changed when the notes gained something.
struct NotesDone {
  bool changed = false;
  friend bool operator==(const NotesDone&, const NotesDone&) = default;
};

// kOpenPartLines: the heard lines an open summary part may span before it is closed.
inline constexpr std::size_t kOpenPartLines = 150;

// cited_line_evidence: for every line (oldest first) that is cited or next to a cited one, its speaker, ": "
// and heard text (the heard text alone without a speaker), then its translation (also when empty).
std::vector<std::string> cited_line_evidence(std::span<const std::uint64_t> cited, std::span<const MeetingLine> lines);

// words_missing_with_names: the words of `text` (by `content_words`) that `evidence` does not hold, once the
// entries of `names_and_terms` that the evidence mentions (items_found_in) are added to it.
std::vector<std::string> words_missing_with_names(std::string_view text, std::vector<std::string> evidence,
                                                  std::string_view names_and_terms,
                                                  translate::ContentWords content_words);

// words_unsupported: the words of `text` (the pack's content words of its target language) that the
// evidence does not hold. The evidence: every round line that is cited or next to a cited one (its speaker,
// ": " and heard text, then its translation), then `extra`, then the entries of `names_and_terms` the
// evidence mentions. Empty: grounded.
std::vector<std::string> words_unsupported(std::string_view text, std::span<const std::uint64_t> cited,
                                           std::optional<std::string_view> extra, std::span<const MeetingLine> lines,
                                           std::string_view names_and_terms, const translate::LanguagePack& pack);

// owner_borne_out: whether a cited line of the round makes `owner` (or another form of that name from
// `names_and_terms`) the one to act: a speaker of that name taking the task on, or the name addressed in
// the heard text or the translation by the pack's owner tests.
bool owner_borne_out(std::string_view owner, std::span<const std::uint64_t> cited, std::span<const MeetingLine> lines,
                     std::string_view names_and_terms, const translate::LanguagePack& pack);

// notes_apply_answer: merges `answer` for a round of the first `used` pending lines and ends the round. An
// unreadable answer counts as a failed round: the first in a run keeps the lines and allows the next round
// 3 s after `now`, the second gives them up; done, unchanged.
NotesDone notes_apply_answer(NotesKeeper& keeper, std::string_view answer, std::size_t used,
                             const translate::LanguagePack& pack, std::string_view names_and_terms,
                             base::SteadyTime now);

// name_entries: the entries of a names-and-terms text (cut at line feeds, commas and semicolons), trimmed,
// empty ones dropped.
std::vector<std::string_view> name_entries(std::string_view names_and_terms);

}  // namespace tavro::engine
