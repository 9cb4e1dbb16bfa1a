/*
 * Ranks summary parts by how many heard lines they cover and whether any owner entry points at
 * them. Both pickers recount from the spans for every part they visit, and carry a running choice
 * that begins as the caller's and gives way only to a strictly better part.
 */
#include "engine/notes/summary_picks.h"

#include <algorithm>
#include <tuple>

namespace tavro::engine {

std::size_t part_lines(const PartRecords& records, std::size_t part) {
  if (part >= records.first_ids.size()) return 0;
  const std::uint64_t low = records.first_ids[part];
  const bool last = part + 1 == records.first_ids.size();
  // The last part has no successor to read a bound from, so this 0 is a filler that the predicate
  // ignores.
  const std::uint64_t high = last ? 0 : records.first_ids[part + 1];
  return static_cast<std::size_t>(
      std::ranges::count_if(records.heard, [&](std::uint64_t id) { return id >= low && (last || id < high); }));
}

bool part_referenced(const PartRecords& records, std::size_t part) {
  return std::ranges::any_of(
      records.owners, [part](const std::optional<std::size_t>& owner) { return owner.has_value() && *owner == part; });
}

PartChoice summary_part_pick_small(const PartRecords& records, std::size_t first, PartChoice start) {
  PartChoice choice = start;
  for (std::size_t part = first; part < records.first_ids.size(); ++part) {
    if (part_referenced(records, part)) continue;
    const std::size_t lines = part_lines(records, part);
    if (lines >= kSmallPartLines) continue;
    if (lines < choice.lines) choice = {.part = part, .lines = lines};
  }
  return choice;
}

std::size_t summary_part_pick_least(const PartRecords& records, std::size_t from, std::size_t to, LeastChoice start) {
  LeastChoice choice = start;
  // An empty range, or one that starts past the last part, returns the starting part untouched.
  const std::size_t end = std::min(to, records.first_ids.size());
  for (std::size_t part = from; part < end; ++part) {
    const LeastChoice candidate{
        .part = part, .referenced = part_referenced(records, part), .lines = part_lines(records, part)};
    // Tuples compare left to right and false sorts before true, so line counts matter only between
    // parts of equal reference state.
    if (std::tie(candidate.referenced, candidate.lines) < std::tie(choice.referenced, choice.lines)) choice = candidate;
  }
  return choice.part;
}

}  // namespace tavro::engine
