// Which meeting lines a question shows the model: all of them while the meeting is short; otherwise the lines
// that share terms with the question, the lines the notes point to and the newest lines, as many as fit the
// budget. The chosen lines are also the only ones an answer may cite.
//
//   std::vector<std::size_t> shown = ask_lines_pick(lines, notes, "What about the budget?", pack.content_words);
//
// Pure functions; any thread.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/notes/notes_keeper.h"
#include "engine/records/notes_content.h"
#include "translate/text/content_words.h"

namespace tavro::engine {

// kAskLineLimit, kAskCostLimit: the most lines a question shows, and their largest total cost (included).
inline constexpr std::size_t kAskLineLimit = 48;
inline constexpr std::size_t kAskCostLimit = 9000;

// ask_line_cost: the UTF-8 bytes of the line's heard text, translation and speaker, and 8.
std::size_t ask_line_cost(const MeetingLine& line);

// terms_found_in: how many of `terms` have a form that occurs in `folded` (a match_fold output); an empty
// form is found everywhere, a term without forms nowhere.
std::size_t terms_found_in(std::span<const translate::ContentWord> terms, std::string_view folded);

// ask_lines_pick: the positions (ascending, no repeats) of the lines of `lines` (oldest first) that the
// question shows. Every position while there are at most kAskLineLimit lines costing at most kAskCostLimit;
// otherwise the lines scored by the question's terms (twice the terms in "speaker heard translation", the
// terms of each notes item added to the lines it cites, the terms of a topic's title to its lines), taken
// with their neighbours by score and then the later line first, then every line a notes item cites, then the
// last 8 newest first, each while it fits: a line that does not fit is skipped and the next one tried.
std::vector<std::size_t> ask_lines_pick(std::span<const MeetingLine> lines, const MeetingNotes& notes,
                                        std::string_view question, translate::ContentWords question_terms);

}  // namespace tavro::engine
