// Choosing which part of a summary kept in parts may go when the parts must be fewer: a small part no
// decision or action belongs to first, else the least part, an unreferenced one before a referenced one.
//
//   PartChoice small = summary_part_pick_small(parts, owners, heard, 1, {.part = 1, .lines = SIZE_MAX});
//
// Pure functions; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tavro::engine {

// kSmallPartLines: a part covering fewer heard lines than this is small.
inline constexpr std::size_t kSmallPartLines = 20;

// PartChoice: a part index and the heard lines it covers.
struct PartChoice {
  std::size_t part = 0;
  std::size_t lines = 0;
  friend bool operator==(const PartChoice&, const PartChoice&) = default;
};

// LeastChoice: a part index, whether a record belongs to it, and the heard lines it covers.
struct LeastChoice {
  std::size_t part = 0;
  bool referenced = false;
  std::size_t lines = 0;
  friend bool operator==(const LeastChoice&, const LeastChoice&) = default;
};

// PartRecords: the summary parts by the first line id each covers (ascending), the part each decision or
// action belongs to (none: before every part), and every line id heard.
struct PartRecords {
  std::span<const std::uint64_t> first_ids;
  std::span<const std::optional<std::size_t>> owners;
  std::span<const std::uint64_t> heard;
};

// part_lines: the heard ids from the part's first id up to, not including, the next part's (the last part
// has no upper bound).
std::size_t part_lines(const PartRecords& records, std::size_t part);

// part_referenced: whether a decision or action belongs to the part.
bool part_referenced(const PartRecords& records, std::size_t part);

// summary_part_pick_small: from part `first` to the last, the unreferenced part of fewer than
// kSmallPartLines lines with the fewest lines, when it has fewer than `start`'s; ties keep the earlier choice.
PartChoice summary_part_pick_small(const PartRecords& records, std::size_t first, PartChoice start);

// summary_part_pick_least: over the parts [from, to), the part ordering first (unreferenced before
// referenced, then fewer lines), when it orders before `start`; ties keep the earlier choice.
std::size_t summary_part_pick_least(const PartRecords& records, std::size_t from, std::size_t to, LeastChoice start);

}  // namespace tavro::engine
