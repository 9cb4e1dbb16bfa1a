/*
 * Files finished lines into two locked queues and lets a rework replace, move or republish them. A
 * line enters through one of the remember functions, is copied out by a lookup, changed without
 * any lock held, and comes back through `retranslate_job`, which finds its entry again by id. The
 * entry may have been trimmed or reworked meanwhile, so that last step decides anew where the line
 * belongs.
 */
#include "engine/lines/recent_lines.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/unicode.h"

namespace tavro::engine {
namespace {

void file_into(RecentLineQueue& queue, const Event::Line& line) {
  if (base::trim_white_space(line.source).empty()) return;
  std::lock_guard lock(queue.mutex);
  // Added before trimming, so the newest line stays and the oldest goes: a 101st entry pushes out
  // the first.
  queue.lines.push_back(line);
  while (queue.lines.size() > kRecentLinesKept) queue.lines.pop_front();
}

std::deque<Event::Line>::iterator entry_with(std::deque<Event::Line>& lines, std::uint64_t id) {
  return std::find_if(lines.begin(), lines.end(), [id](const Event::Line& line) { return line.id == id; });
}

std::optional<Event::Line> copy_of(RecentLineQueue& queue, std::uint64_t id) {
  std::lock_guard lock(queue.mutex);
  auto found = entry_with(queue.lines, id);
  if (found == queue.lines.end()) return std::nullopt;
  // The copy is made before the lock is released, so the caller's line is independent of later
  // trimming.
  return *found;
}

// refined_over_retranslated: a refinement arrives late and must not undo a retranslation the user asked for.
bool refined_over_retranslated(const Event::Line& line, const Event::Line& stored) {
  return line.via == LineVia::Refined && stored.via == LineVia::Retranslated;
}

enum class Stored { Kept, Skipped };

// store: the reworked line into the queues, both locked by the caller.
Stored store(std::deque<Event::Line>& main, std::deque<Event::Line>& side, const Event::Line& line) {
  if (auto found = entry_with(main, line.id); found != main.end()) {
    if (refined_over_retranslated(line, *found)) return Stored::Skipped;
    if (same_language_line(line)) {
      // This ends the use of `found`, since erasing from a deque can invalidate its iterators.
      std::erase_if(main, [&](const Event::Line& entry) { return entry.id == line.id; });
      side.push_back(line);
    } else {
      *found = line;
    }
    return Stored::Kept;
  }
  if (auto found = entry_with(side, line.id); found != side.end()) {
    if (refined_over_retranslated(line, *found)) return Stored::Skipped;
    // The stored entry must be a same-language line to move. A line with two different codes that
    // was filed aside on purpose stays among the side lines.
    if (!same_language_line(line) && same_language_line(*found)) {
      side.erase(found);
      main.push_back(line);
    } else {
      *found = line;
    }
  }
  // Also reached when the id is in neither queue; the caller then still sends the line.
  return Stored::Kept;
}

}  // namespace

bool same_language_line(const Event::Line& line) { return line.pair.source == line.pair.target; }

void remember_line(const RetranslateShared& shared, const Event::Line& line) {
  file_into(same_language_line(line) ? *shared.side : *shared.main, line);
}

void remember_side_line(const RetranslateShared& shared, const Event::Line& line) { file_into(*shared.side, line); }

std::optional<Event::Line> find_main_line(const RetranslateShared& shared, std::uint64_t id) {
  return copy_of(*shared.main, id);
}

std::optional<Event::Line> find_line(const RetranslateShared& shared, std::uint64_t id) {
  // The first lock is released before the second is taken, so a lookup cannot deadlock with
  // `retranslate_job`.
  if (auto found = copy_of(*shared.main, id)) return found;
  return copy_of(*shared.side, id);
}

std::string line_context(const RetranslateShared& shared, std::uint64_t id) {
  std::vector<std::string> earlier;
  {
    std::lock_guard lock(shared.main->mutex);
    // Goes in queue order: with ids 3, 5 and 6 stored and `id` 6, the result is the source of 3, a
    // space, then that of 5.
    for (const Event::Line& line : shared.main->lines) {
      if (line.id < id) earlier.push_back(line.source);
    }
  }
  if (earlier.empty()) return {};
  if (earlier.size() == 1) return earlier.back();
  return earlier[earlier.size() - 2] + " " + earlier.back();
}

bool retranslate_job(const RetranslateShared& shared, Event::Line line, base::Sender<Event>& events) {
  // Worked out before the locks are taken, so other threads can file and look up lines meanwhile.
  line.jargon = shared.jargon_off || !shared.jargon
                    ? std::vector<translate::JargonHit>()
                    : translate::jargon_explain(*shared.jargon, line.source, line.target);
  // Main lines first, always: this is the only place that holds both. The send stays under both locks, so
  // that a later rework of the same line cannot overtake this one; side lines are released first.
  std::lock_guard main_lock(shared.main->mutex);
  std::lock_guard side_lock(shared.side->mutex);
  // A skipped line returns true because false tells the caller to end.
  if (store(shared.main->lines, shared.side->lines, line) == Stored::Skipped) return true;
  return events.send(Event{std::move(line)}).has_value();
}

}  // namespace tavro::engine
