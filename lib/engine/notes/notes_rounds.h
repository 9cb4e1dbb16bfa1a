// The rounds of the live meeting notes: finished lines wait in the keeper; when a round is due, the oldest
// of them (at most one batch) go to the model with the summary so far and the current topic, and what the
// answer bears out is merged. A stopped round shrinks the next batch; a failed one waits before the next
// try and, the second time in a row, gives its lines up. At the end one update works through the lines
// still waiting, closes the summary and prunes small topics.
//
//   notes_push_line(keeper, line, translate::contains_any(pack, line.heard), clock.now());
//   if (notes_due(keeper, clock.now())) {
//     NotesStepResult step = notes_step(keeper, notes_model(translator), names, clock.now(), give_way);
//     if (step && *step && (*step)->changed) send(Event::Notes{keeper.notes});
//   }
//   MeetingNotes last = notes_update(keeper, notes_model(translator), names, stop, clock);
//
// The keeper's thread only; every model call blocks it until the answer, a stop or a failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "engine/notes/notes_keeper.h"
#include "engine/notes/notes_model.h"

namespace tavro::engine {

// The request's fixed texts.
inline constexpr std::string_view kSummarySoFar = "Summary so far: ";
inline constexpr std::string_view kCurrentTopic = "\nCurrent topic: ";
inline constexpr std::string_view kNewLines = "\n\nNew lines:\n";
inline constexpr std::string_view kNoneYet = "(none)";
inline constexpr std::string_view kMaybeTopic = "\nMaybe opening a topic: ";

// topic_cue_ids: the ids, in decimal, of the batch lines whose heard text holds one of the pack's topic-shift
// phrases (contains_any), in batch order.
std::vector<std::string> topic_cue_ids(std::span<const MeetingLine> batch, const translate::LanguagePack& pack);

// lines_with_ids: the batch lines whose id is among `ids`, in batch order.
std::vector<MeetingLine> lines_with_ids(std::span<const MeetingLine> batch, std::span<const std::uint64_t> ids);

// notes_push_line: queues `line` at `now`; `cue` (the line may open a topic) stays set until a round ends.
void notes_push_line(NotesKeeper& keeper, MeetingLine line, bool cue, base::SteadyTime now);

// notes_due: whether a round should run at `now`, by the first rule that applies: no line waits: no; before
// the retry time: no; the oldest line waited 60 s: yes; more than one line waits with the cue set and no
// round in the last 20 s (or none yet): yes; the newest line is younger than 8 s: no; else whether the
// oldest waited 30 s. Ages are whole seconds (0 when a reading lies after `now`).
bool notes_due(const NotesKeeper& keeper, base::SteadyTime now);

// NotesRequest: what one round asks: how many pending lines it carries, the instruction and the request.
struct NotesRequest {
  std::size_t used = 0;
  std::string instruction;
  std::string request;
  friend bool operator==(const NotesRequest&, const NotesRequest&) = default;
};

// notes_request: the round over the first pending lines (at most the round size). The instruction is the
// pack's notes prompt, with "\n\n", the pack's terms label, ": " and the trimmed names and terms when they
// are not blank. The request: "Summary so far: " and the open part (or "(none)"), "\nCurrent topic: " and
// the last topic (or "(none)"), "\n\nNew lines:\n", then one line each: "[id] ", "speaker: " when known,
// the heard text and " | translation" when it differs and is not empty. Lines that may open a topic are
// named after "\nMaybe opening a topic: ", joined by ", ", with a line feed.
NotesRequest notes_request(const NotesKeeper& keeper, const translate::LanguagePack& pack,
                           std::string_view names_and_terms);

// notes_step: one round at `now`: a waiting shortening first (shorten_summary_part), else the request,
// asked with the keeper's token limit and `stop`, and its answer merged (notes_apply_answer).
NotesStepResult notes_step(NotesKeeper& keeper, const NotesModel& model, std::string_view names_and_terms,
                           base::SteadyTime now, const StopCheck& stop);

// notes_update: the final update: rounds over the waiting lines (at most twice as many as full batches they
// fill), shortenings between them, until the lines are done, a round fails or gives no result, or `stop`
// says so; the lines left are dropped, the open part is closed, the waiting shortenings run, the topics are
// pruned. The notes as they stand then. Due times play no part.
MeetingNotes notes_update(NotesKeeper& keeper, const NotesModel& model, std::string_view names_and_terms,
                          const StopCheck& stop, const base::Clock& clock);

// topics_prune: removes topics after the first while one is small and unreferenced (fewer than 20 heard
// lines up to the next topic, no item under it: the smallest of those from the first such topic on), or
// while more than 12 remain (the least by referenced, then span). Items fall to the topic before.
void topics_prune(NotesKeeper& keeper);

}  // namespace tavro::engine
