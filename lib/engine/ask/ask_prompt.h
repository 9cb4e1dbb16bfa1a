// The texts of a question request: the instruction (the pack's question prompt, with the session's names and
// terms when it has any) and the request text that shows the notes so far, the chosen lines and the question.
//
//   std::string request = ask_prompt(lines, notes, ask_lines_pick(lines, notes, question, terms), question);
//
// Pure functions; any thread.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "engine/notes/notes_keeper.h"
#include "engine/records/notes_content.h"
#include "translate/packs/language_pack.h"

namespace tavro::engine {

// The fixed texts of the request (U+2026 marks lines left out).
inline constexpr std::string_view kAskNotesHeading = "Meeting notes so far:";
inline constexpr std::string_view kAskLinesHeading =
    "Lines of the meeting (excerpts in order; \u2026 marks lines left out):";
inline constexpr std::string_view kAskLeftOut = "\u2026";
inline constexpr std::string_view kAskRetryLead = "Your last answer used words the lines do not have: ";
inline constexpr std::string_view kAskRetryTail =
    ". Answer again in the words of the lines, or with an empty answer if they do not say.";

// ask_instruction: the pack's question prompt; with a non-empty trimmed `names_and_terms`, followed by two
// line feeds, the pack's terms label, ": " and that text.
std::string ask_instruction(const translate::LanguagePack& pack, std::string_view names_and_terms);

// ask_prompt: "Meeting notes so far:", the summary ("(none)" without one), each decision ("Decided: ...
// [ids]") and action item ("To do: task (owner, due) [ids]"), a blank line, the lines heading, the lines at
// `shown` (ascending; positions past the end skipped) as "[id] speaker: heard | translation" with a line "…"
// wherever lines are left out before, between or after them, a blank line and "Question: " with the question
// (no line feed after it). The translation is left out when empty or equal to the heard text.
std::string ask_prompt(std::span<const MeetingLine> lines, const MeetingNotes& notes,
                       std::span<const std::size_t> shown, std::string_view question);

// ask_retry_prompt: `request`, two line feeds, kAskRetryLead, the words joined with ", " and kAskRetryTail.
std::string ask_retry_prompt(std::string_view request, std::span<const std::string> words);

}  // namespace tavro::engine
