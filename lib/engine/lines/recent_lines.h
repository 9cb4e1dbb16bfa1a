// The session's recent lines: the newest finished lines, kept so that a shown line can be worked on again
// (retranslated, corrected for its heard language, refined) and republished under the id it first had, so that
// the pages replace it in place.
//
//   RetranslateShared shared = retranslate_shared_new(terms.jargon, config.jargon_off);   // one per session
//   remember_line(shared, line);                 // the worker, just before it sends the line
//   auto shown = find_line(shared, id);          // a rework thread: a copy, or none when forgotten
//   if (!shown) return forgotten(id);
//   shown->target = better;
//   shown->via = LineVia::Retranslated;
//   if (!retranslate_job(shared, *shown, events)) return;   // the application is gone: end the thread
//
// Two queues: main lines (translated from one language into another) and side lines (same-language lines and
// the lines a worker files apart), each the newest 100 after every filing, each under its own lock. Copying a
// RetranslateShared is cloning it: every clone sees the same queues. Lookups hand out copies; no reference into
// a queue leaves its lock. Any thread; only retranslate_job holds both locks, main lines first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/channel.h"
#include "engine/event.h"
#include "engine/services/retranslate_shared.h"

namespace tavro::engine {

// same_language_line: whether the line's two codes are equal (its target is the text as heard).
bool same_language_line(const Event::Line& line);

// remember_line: files a copy of a finished line: into main lines when its two codes differ, else into side
// lines. A line whose source is empty or white space only is not filed.
void remember_line(const RetranslateShared& shared, const Event::Line& line);

// remember_side_line: files a copy into side lines whatever its codes (same rule for an empty source).
void remember_side_line(const RetranslateShared& shared, const Event::Line& line);

// find_main_line: a copy of the main line with `id`; none when it is not (or no longer) there.
std::optional<Event::Line> find_main_line(const RetranslateShared& shared, std::uint64_t id);

// find_line: a copy of the line with `id`, main lines first, then side lines.
std::optional<Event::Line> find_line(const RetranslateShared& shared, std::uint64_t id);

// line_context: the source texts of the two most recent main lines with an id below `id`, oldest first, joined
// by one space; empty when there is none.
std::string line_context(const RetranslateShared& shared, std::uint64_t id);

// retranslate_job: stores a reworked line and sends it as Event Line. Its jargon notes are made anew for its
// source and target (none while jargon is off). The stored entry with its id is replaced in place, or moved to
// the other queue when the rework changed whether it is a same-language line (a move does not trim); a line
// found in neither queue is sent all the same. A refined line never replaces a retranslated one: it is then
// neither stored nor sent. False only when the event channel is closed (the caller ends).
bool retranslate_job(const RetranslateShared& shared, Event::Line line, base::Sender<Event>& events);

}  // namespace tavro::engine
