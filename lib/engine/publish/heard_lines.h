// The heard-lines store: every published line with text, kept for the questions over the meeting and the
// meeting's record, in three lists: the session's own pair translated, the session's own pair shown in its
// own language (source and target codes equal), and the lines of other pairs (their own pair or the other
// side's).
//
//   HeardLines heard;                       // shared: std::shared_ptr<HeardLines>
//   heard_store_own(heard, line_event);     // on the translation worker
//   auto said = heard.lines(HeardList::Translated);   // on any thread: a copy
//
// Any thread: one lock guards the lists; a copy is handed out, never a reference.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/event.h"

namespace tavro::engine {

enum class HeardList : std::uint8_t { Translated = 0, SameLanguage = 1, Other = 2 };

class HeardLines {
 public:
  // keep: appends a copy of `line` to `list`.
  void keep(HeardList list, const Event::Line& line);

  // lines: a copy of `list`, oldest first.
  std::vector<Event::Line> lines(HeardList list) const;

 private:
  mutable std::mutex lock_;
  std::array<std::vector<Event::Line>, 3> lists_;
};

// heard_store_own: keeps a line of the session's own pair: in SameLanguage when its pair's source and
// target codes are equal, else in Translated. Nothing for an empty source text.
void heard_store_own(HeardLines& store, const Event::Line& line);

// heard_store_other: keeps a line of another pair in Other. Nothing for an empty source text.
void heard_store_other(HeardLines& store, const Event::Line& line);

}  // namespace tavro::engine
