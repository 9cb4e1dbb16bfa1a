/*
 * Sorts published lines with text into three locked lists, the two store functions choosing the
 * list and HeardLines doing the locking.
 */
#include "engine/publish/heard_lines.h"

namespace tavro::engine {

void HeardLines::keep(HeardList list, const Event::Line& line) {
  std::lock_guard guard(lock_);
  // The enum's value is the index, so HeardList must stay within 0 to 2, the array's size.
  lists_[static_cast<std::size_t>(list)].push_back(line);
}

std::vector<Event::Line> HeardLines::lines(HeardList list) const {
  std::lock_guard guard(lock_);
  return lists_[static_cast<std::size_t>(list)];
}

void heard_store_own(HeardLines& store, const Event::Line& line) {
  if (line.source.empty()) return;
  store.keep(line.pair.source == line.pair.target ? HeardList::SameLanguage : HeardList::Translated, line);
}

void heard_store_other(HeardLines& store, const Event::Line& line) {
  if (line.source.empty()) return;
  store.keep(HeardList::Other, line);
}

}  // namespace tavro::engine
