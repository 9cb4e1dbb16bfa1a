// What the live notes are kept in: a finished line as the notes see it, the parts of the running summary,
// and the keeper of one notes-owning thread with its queue of waiting lines, its round bookkeeping and the
// notes themselves; with the three operations every notes round shares (a round's end, closing a summary
// part, joining the parts into the summary).
//
//   NotesKeeper keeper = notes_keeper_new(kWorkerNotes);        // 24 lines, 700 tokens, no final wait
//   notes_push_line(keeper, line, opens_topic, clock.now());    // "engine/notes/notes_rounds.h"
//   notes_round_end(keeper, used, clock.now());                  // after an answered round
//
// A keeper belongs to the one thread that runs the rounds and has no lock; others get copies of the notes.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "engine/records/notes_content.h"

namespace tavro::engine {

// kStoppedRetry, kFailedRetry: how long a notes request waits before it is asked again after the model stopped
// it or failed; the notes' rounds, the summary's shortening and the notes' translation all wait as long.
inline constexpr base::Duration kStoppedRetry = std::chrono::seconds(3);
inline constexpr base::Duration kFailedRetry = std::chrono::seconds(15);

// PendingLine: a line waiting for a round, and when it was queued.
struct PendingLine {
  MeetingLine line;
  base::SteadyTime queued{};
};

// SummaryPart: some sentences of the summary, and the first and last line of the rounds they came from.
struct SummaryPart {
  std::string text;  // sentences separated by single spaces
  std::uint64_t first_line = 0;
  std::uint64_t last_line = 0;

  friend bool operator==(const SummaryPart&, const SummaryPart&) = default;
};

// NotesKeeperSettings: what the keeper's creator chooses by the way its rounds reach the model.
struct NotesKeeperSettings {
  std::size_t batch_size = 24;               // lines per round, never 0
  std::uint32_t token_limit = 700;           // the answer limit of notes and shortening requests
  std::optional<base::Duration> final_wait;  // the longest hold-back before the final update
};

// kTranslatorNotes: rounds on a Translator over its shared engine (the notes or the translation thread).
inline const NotesKeeperSettings kTranslatorNotes{.batch_size = 24, .token_limit = 700, .final_wait = std::nullopt};
// kModelFunctionNotes: rounds on a model function called directly.
inline const NotesKeeperSettings kModelFunctionNotes{
    .batch_size = 8, .token_limit = 256, .final_wait = std::chrono::seconds(15)};

struct NotesKeeper {
  std::optional<std::size_t> batch_override;  // fewer lines per round after a stopped one; none: batch_size
  MeetingNotes notes;
  std::vector<SummaryPart> summary_parts;  // closed parts, oldest first; only ever appended
  std::deque<std::size_t> shortening;      // indexes of closed parts waiting to be shortened
  std::vector<std::uint64_t> heard_ids;    // every line queued in this meeting, in order; never shrinks
  std::deque<PendingLine> pending;         // lines waiting for a round
  std::optional<SummaryPart> open_part;    // still growing; the model sees it as the summary so far
  std::optional<base::SteadyTime> last_round;
  std::optional<base::SteadyTime> retry_not_before;
  std::optional<base::Duration> final_wait;
  std::size_t batch_size = 24;
  std::uint32_t token_limit = 700;
  std::uint32_t failures = 0;  // rounds in a row whose request failed or whose answer was unreadable
  std::uint32_t stops = 0;     // rounds in a row stopped before an answer
  bool cue = false;            // a line queued since the last round may open a topic
};

// notes_keeper_new: an empty keeper with `settings` (a batch size of 0 counts as 1).
NotesKeeper notes_keeper_new(const NotesKeeperSettings& settings);

// round_size: the lines a round takes: the override when set, else the batch size.
std::size_t round_size(const NotesKeeper& keeper);

// notes_round_end: after an answered round or one given up: the first `used` pending lines (all when fewer)
// leave, the cue and counters are reset, the last round is `now`, no retry time; an override doubles
// (saturating) and stays only while below the batch size.
void notes_round_end(NotesKeeper& keeper, std::size_t used, base::SteadyTime now);

// summary_part_close: appends `part` to the closed parts; a part of 4 or more sentences is queued to be
// shortened.
void summary_part_close(NotesKeeper& keeper, SummaryPart part);

// summary_join: the closed parts, then the open part, joined by single spaces, from the first part's first
// line to the last part's last line; none without any part.
std::optional<NotesSummary> summary_join(const NotesKeeper& keeper);

// item_topic: the index of the last topic whose line is not after the smallest of `lines`; none for no
// lines or when no topic begins at or before them.
std::optional<std::size_t> item_topic(const std::vector<NotesTopic>& topics, const std::vector<std::uint64_t>& lines);

// heard_between: how many heard ids h satisfy from <= h < to (to: none counts every later id).
std::size_t heard_between(const NotesKeeper& keeper, std::uint64_t from, std::optional<std::uint64_t> to);

}  // namespace tavro::engine
