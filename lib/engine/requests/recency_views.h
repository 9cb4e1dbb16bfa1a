// Views of the worker's recent lines by age and by position: the lines a recall covers and the texts it gives
// the model and checks its answer against, and the newest lines a reply is given as context.
//
//   auto within = recent_lines_within(stores.recent_lines, std::chrono::seconds(60), clock.now());
//   std::string text = join(line_pair_text(within), "\n");        // what the model summarises
//   std::vector<std::string_view> words = line_texts(within);     // what its answer may use
//   auto context = last_line_sources(stores.recent_lines, kReplyLines);
//
// Ages are taken on the monotonic clock, so a step of the wall clock moves no line in or out of a span. The
// views never change the list; the pointers and views they return point into it.
#pragma once

#include <cstddef>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "engine/publish/line_publish.h"

namespace tavro::engine {

// recent_lines_within: the lines finished at most `span` before `now` (a line finished after `now` counts as
// age 0), in list order; every line is tested, so an older line between two recent ones is passed over.
std::vector<const RecentLine*> recent_lines_within(const std::deque<RecentLine>& recent, base::Duration span,
                                                   base::SteadyTime now);

// line_pair_text: one text per line: its source, then " | " and its translation unless the translation is
// empty or the same bytes as the source.
std::vector<std::string> line_pair_text(std::span<const RecentLine* const> lines);

// line_texts: each line's source and then its translation (an empty one included), in order.
std::vector<std::string_view> line_texts(std::span<const RecentLine* const> lines);

// last_line_sources: the sources of the last `count` lines (all of them when there are fewer), oldest first.
std::vector<std::string_view> last_line_sources(const std::deque<RecentLine>& recent, std::size_t count);

}  // namespace tavro::engine
