/*
 * Does the bookkeeping between notes rounds: it sets the round size, drops the lines a round has
 * used, collects closed summary parts and matches cited lines to topics. All state is in the
 * NotesKeeper passed in. The order of its lists carries meaning, since the summary and the topic
 * search both go by position.
 */
#include "engine/notes/notes_keeper.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/lines/text_measures.h"

namespace tavro::engine {

NotesKeeper notes_keeper_new(const NotesKeeperSettings& settings) {
  NotesKeeper keeper;
  keeper.batch_size = std::max<std::size_t>(1, settings.batch_size);
  keeper.token_limit = settings.token_limit;
  keeper.final_wait = settings.final_wait;
  return keeper;
}

std::size_t round_size(const NotesKeeper& keeper) { return keeper.batch_override.value_or(keeper.batch_size); }

void notes_round_end(NotesKeeper& keeper, std::size_t used, base::SteadyTime now) {
  // Without this limit, a count above the queue's length would erase past its end.
  const std::size_t gone = std::min(used, keeper.pending.size());
  keeper.pending.erase(keeper.pending.begin(), keeper.pending.begin() + static_cast<std::ptrdiff_t>(gone));
  keeper.cue = false;
  keeper.last_round = now;
  keeper.retry_not_before.reset();
  keeper.failures = 0;
  keeper.stops = 0;
  if (keeper.batch_override) {
    const std::size_t current = *keeper.batch_override;
    const std::size_t doubled =
        current > std::numeric_limits<std::size_t>::max() / 2 ? std::numeric_limits<std::size_t>::max() : current * 2;
    // With a batch size of 24, an override of 5 grows to 10 and 20 over answered rounds; 40 is no
    // longer below 24, so the override ends.
    if (doubled < keeper.batch_size) {
      keeper.batch_override = doubled;
    } else {
      keeper.batch_override.reset();
    }
  }
}

void summary_part_close(NotesKeeper& keeper, SummaryPart part) {
  // The index is taken before the append, so it is the new part's own position.
  if (sentences_split(part.text).size() >= 4) keeper.shortening.push_back(keeper.summary_parts.size());
  keeper.summary_parts.push_back(std::move(part));
}

std::optional<NotesSummary> summary_join(const NotesKeeper& keeper) {
  std::vector<const SummaryPart*> parts;
  for (const SummaryPart& part : keeper.summary_parts) parts.push_back(&part);
  if (keeper.open_part) parts.push_back(&*keeper.open_part);
  if (parts.empty()) return std::nullopt;
  NotesSummary summary{.first_line = parts.front()->first_line, .last_line = parts.back()->last_line};
  for (const SummaryPart* part : parts) {
    if (!summary.text.empty()) summary.text += ' ';
    summary.text += part->text;
  }
  return summary;
}

std::optional<std::size_t> item_topic(const std::vector<NotesTopic>& topics, const std::vector<std::uint64_t>& lines) {
  if (lines.empty()) return std::nullopt;
  const std::uint64_t first = *std::ranges::min_element(lines);
  std::optional<std::size_t> topic;
  for (std::size_t i = 0; i < topics.size(); ++i) {
    if (topics[i].line <= first) topic = i;
  }
  return topic;
}

std::size_t heard_between(const NotesKeeper& keeper, std::uint64_t from, std::optional<std::uint64_t> to) {
  return static_cast<std::size_t>(
      std::ranges::count_if(keeper.heard_ids, [&](std::uint64_t h) { return h >= from && (!to || h < *to); }));
}

}  // namespace tavro::engine
