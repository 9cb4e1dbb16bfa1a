/*
 * Turns the lines queued in a NotesKeeper into model requests and works the outcomes back into it.
 * A step first serves a waiting shortening; otherwise it asks about the oldest lines and handles
 * the reply as stopped, failed or answered. notes_step removes no lines itself: it hands the
 * number the request carried to notes_apply_answer or notes_round_end, so a stopped round leaves
 * the queue as it was. The final update repeats such steps under a bound, then closes, shortens,
 * prunes and joins, in that order.
 */
#include "engine/notes/notes_rounds.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/unicode.h"
#include "engine/notes/summary_picks.h"
#include "engine/notes/summary_shortening.h"
#include "translate/checks/pack_checks.h"

namespace tavro::engine {
namespace {

constexpr std::int64_t kOldestWait = 60;
constexpr std::int64_t kCueSpacing = 20;
constexpr std::int64_t kPause = 8;
constexpr std::int64_t kQuietWait = 30;
// The floor for a batch shrunk by stops; a keeper whose full batch is smaller uses that size as
// the floor.
constexpr std::size_t kLeastStoppedBatch = 4;
constexpr std::size_t kMostTopics = 12;

// waited: whole seconds from `since` to `now`, 0 when `since` lies after `now`.
std::int64_t waited(base::SteadyTime since, base::SteadyTime now) {
  if (since > now) return 0;
  // The cast cuts off fractions, so 59.9 s counts as 59 and does not yet meet a 60 s rule.
  return std::chrono::duration_cast<std::chrono::seconds>(now - since).count();
}

// topic_to_prune: the topic the next pruning step removes, if any: a small unreferenced one after the first,
// else, while there are too many, the least of those after the first. The topics stand for the summary's
// parts: each covers the heard lines up to the next, and an item belongs to the last topic it does not precede.
std::optional<std::size_t> topic_to_prune(const NotesKeeper& keeper) {
  const MeetingNotes& notes = keeper.notes;
  std::vector<std::uint64_t> first_ids;
  for (const NotesTopic& topic : notes.topics) first_ids.push_back(topic.line);
  std::vector<std::optional<std::size_t>> owners;
  for (const NotesDecision& decision : notes.decisions) owners.push_back(decision.topic);
  for (const NotesAction& action : notes.actions) owners.push_back(action.topic);
  const PartRecords records{.first_ids = first_ids, .owners = owners, .heard = keeper.heard_ids};

  // As a line count this marks that nothing is picked yet; getting it back from the search means
  // there is no small topic to remove.
  constexpr std::size_t kNone = SIZE_MAX;
  const PartChoice small = summary_part_pick_small(records, 1, {.part = 0, .lines = kNone});
  if (small.lines != kNone) return small.part;
  if (first_ids.size() <= kMostTopics) return std::nullopt;
  // Topic 1 is the candidate to beat and the search goes on from 2, so the first topic is not
  // offered for removal. Index 1 exists because more than kMostTopics topics are left here.
  const LeastChoice second{.part = 1, .referenced = part_referenced(records, 1), .lines = part_lines(records, 1)};
  return summary_part_pick_least(records, 2, first_ids.size(), second);
}

std::string joined(const std::vector<std::string>& texts) {
  std::string text;
  for (const std::string& each : texts) {
    if (!text.empty()) text += ", ";
    text += each;
  }
  return text;
}

}  // namespace

std::vector<std::string> topic_cue_ids(std::span<const MeetingLine> batch, const translate::LanguagePack& pack) {
  std::vector<std::string> ids;
  for (const MeetingLine& line : batch) {
    if (translate::contains_any(pack, line.heard)) ids.push_back(std::to_string(line.id));
  }
  return ids;
}

std::vector<MeetingLine> lines_with_ids(std::span<const MeetingLine> batch, std::span<const std::uint64_t> ids) {
  std::vector<MeetingLine> kept;
  // Walking the batch instead of the ids gives batch order, skips ids that match no line and keeps
  // a line once even if its id is listed twice.
  for (const MeetingLine& line : batch) {
    if (std::ranges::find(ids, line.id) != ids.end()) kept.push_back(line);
  }
  return kept;
}

void notes_push_line(NotesKeeper& keeper, MeetingLine line, bool cue, base::SteadyTime now) {
  // A later line without a cue must not clear one that is already set.
  keeper.cue = keeper.cue || cue;
  // The id has to be read before the next statement moves the line away.
  keeper.heard_ids.push_back(line.id);
  keeper.pending.push_back(PendingLine{.line = std::move(line), .queued = now});
}

bool notes_due(const NotesKeeper& keeper, base::SteadyTime now) {
  if (keeper.pending.empty()) return false;
  if (keeper.retry_not_before && now < *keeper.retry_not_before) return false;
  const std::int64_t oldest = waited(keeper.pending.front().queued, now);
  if (oldest >= kOldestWait) return true;
  if (keeper.pending.size() > 1 && keeper.cue &&
      (!keeper.last_round || waited(*keeper.last_round, now) >= kCueSpacing)) {
    return true;
  }
  // Recent speech holds the round back: with lines queued at 0 and 25 s, at 31 s the newest has
  // waited 6 s, so the answer is no although the oldest has waited 31.
  if (waited(keeper.pending.back().queued, now) < kPause) return false;
  return oldest >= kQuietWait;
}

NotesRequest notes_request(const NotesKeeper& keeper, const translate::LanguagePack& pack,
                           std::string_view names_and_terms) {
  NotesRequest built;
  // With nothing pending this is 0 and the request lists no lines.
  built.used = std::min(keeper.pending.size(), round_size(keeper));
  built.instruction = std::string(pack.notes_prompt);
  const std::string_view names = base::trim_white_space(names_and_terms);
  if (!names.empty()) {
    built.instruction += "\n\n";
    built.instruction += pack.terms_label;
    built.instruction += ": ";
    built.instruction += names;
  }

  std::string& request = built.request;
  request += kSummarySoFar;
  request += keeper.open_part ? std::string_view(keeper.open_part->text) : kNoneYet;
  request += kCurrentTopic;
  request += keeper.notes.topics.empty() ? kNoneYet : std::string_view(keeper.notes.topics.back().title);
  request += kNewLines;
  std::vector<MeetingLine> batch;
  for (std::size_t i = 0; i < built.used; ++i) {
    const MeetingLine& line = keeper.pending[i].line;
    // Cues are looked up in the lines this round carries, so an opener further back in the queue
    // is not named yet.
    batch.push_back(line);
    request += '[' + std::to_string(line.id) + "] ";
    if (line.speaker) request += *line.speaker + ": ";
    request += line.heard;
    if (!line.translation.empty() && line.translation != line.heard) request += " | " + line.translation;
    request += '\n';
  }
  if (const std::vector<std::string> cues = topic_cue_ids(batch, pack); !cues.empty()) {
    request += kMaybeTopic;
    request += joined(cues);
    request += '\n';
  }
  return built;
}

NotesStepResult notes_step(NotesKeeper& keeper, const NotesModel& model, std::string_view names_and_terms,
                           base::SteadyTime now, const StopCheck& stop) {
  // A shortening takes the whole step; the pending lines wait for the next one.
  if (!keeper.shortening.empty()) return shorten_summary_part(keeper, model, names_and_terms, now, stop);
  const NotesRequest asked = notes_request(keeper, model.pack, names_and_terms);
  PlainOutcome answer = model.ask(asked.instruction, asked.request, token_limit_of(keeper.token_limit), stop);
  // The reply has two layers: an error, or a value that is empty when the request was stopped. The
  // outer one is tested first because an error has no value to read.
  if (answer && !*answer) {
    keeper.retry_not_before = now + kStoppedRetry;
    ++keeper.stops;
    // Halves the current round size down to the floor: from 24 lines, repeated stops give 12, 6, 4
    // and 4.
    keeper.batch_override = std::max(std::min(keeper.batch_size, kLeastStoppedBatch), round_size(keeper) / 2);
    return std::nullopt;
  }
  if (!answer) {
    ++keeper.failures;
    // The first failure keeps the lines for another try; the next one ends the round over them, so
    // a batch that keeps failing cannot hold up the queue for good.
    if (keeper.failures == 1) {
      keeper.retry_not_before = now + kFailedRetry;
    } else {
      notes_round_end(keeper, asked.used, now);
    }
    return std::unexpected(std::move(answer.error()));
  }
  return notes_apply_answer(keeper, **answer, asked.used, model.pack, names_and_terms, now);
}

MeetingNotes notes_update(NotesKeeper& keeper, const NotesModel& model, std::string_view names_and_terms,
                          const StopCheck& stop, const base::Clock& clock) {
  // An empty stop test means nobody asks to stop; it must not be called.
  const auto stopping = [&stop] { return stop && stop(); };
  // Sizes left by earlier stops are cleared because the bound below counts full batches.
  keeper.batch_override.reset();
  // Batches are rounded up, with two tries each since a failed batch may be kept once: 50 lines at
  // 24 a batch give (50 + 23) / 24 = 3, so 6 tries. batch_size must not be 0.
  std::size_t tries = 2 * ((keeper.pending.size() + keeper.batch_size - 1) / keeper.batch_size);
  while (!keeper.pending.empty() && tries > 0 && !stopping()) {
    if (!keeper.shortening.empty()) {
      const NotesStepResult shortened = shorten_summary_part(keeper, model, names_and_terms, clock.now(), stop);
      if (!shortened || !*shortened) break;
      // Goes round again without using up a try, as no lines were asked about.
      continue;
    }
    const NotesStepResult step = notes_step(keeper, model, names_and_terms, clock.now(), stop);
    if (!step || !*step) break;
    --tries;
  }
  keeper.pending.clear();
  if (keeper.open_part) {
    SummaryPart part = std::move(*keeper.open_part);
    // Moving the text out leaves the optional engaged, so it is reset before the part is closed.
    keeper.open_part.reset();
    summary_part_close(keeper, std::move(part));
  }
  // Closing the part may have queued a shortening, so this runs after it and before the summary is
  // joined.
  while (!keeper.shortening.empty() && !stopping()) {
    const NotesStepResult shortened = shorten_summary_part(keeper, model, names_and_terms, clock.now(), stop);
    if (!shortened || !*shortened) break;
  }
  topics_prune(keeper);
  keeper.notes.summary = summary_join(keeper);
  return keeper.notes;
}

void topics_prune(NotesKeeper& keeper) {
  while (keeper.notes.topics.size() >= 2) {
    const std::optional<std::size_t> gone = topic_to_prune(keeper);
    if (!gone) return;
    auto& topics = keeper.notes.topics;
    topics.erase(topics.begin() + static_cast<std::ptrdiff_t>(*gone));
    // Removing a topic shifts the indexes after it, so each item's topic is worked out again from
    // its cited lines; the next choice reads these owners.
    for (NotesDecision& decision : keeper.notes.decisions) decision.topic = item_topic(topics, decision.lines);
    for (NotesAction& action : keeper.notes.actions) action.topic = item_topic(topics, action.lines);
  }
}

}  // namespace tavro::engine
