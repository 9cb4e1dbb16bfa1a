// The record of a session's recent lines that the start-up hands every worker; what is filed in it and read
// back is "engine/lines/recent_lines.h". Copying a RetranslateShared is cloning it: every clone sees the same
// queues.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>

#include "engine/event.h"
#include "translate/glossary/jargon.h"

namespace tavro::engine {

// kRecentLinesKept: the entries a queue keeps after each filing.
inline constexpr std::size_t kRecentLinesKept = 100;

// RecentLineQueue: one queue of recent lines, oldest at the front.
struct RecentLineQueue {
  std::mutex mutex;
  std::deque<Event::Line> lines;  // guarded by mutex
};

// RetranslateShared: the recent lines of one session, and what republishing a line needs.
struct RetranslateShared {
  std::shared_ptr<RecentLineQueue> main;
  std::shared_ptr<RecentLineQueue> side;
  std::shared_ptr<const translate::JargonTable> jargon;  // the session's jargon table, read only
  bool jargon_off = false;                               // republished lines carry no jargon notes
};

// retranslate_shared_new: both queues empty, with a copy of the session's jargon table.
RetranslateShared retranslate_shared_new(translate::JargonTable jargon, bool jargon_off);

}  // namespace tavro::engine
