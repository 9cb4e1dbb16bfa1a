// Reading and checking the model's answer to a question: one JSON object {"answer": text, "lines": [ids]}
// found between the reply's first "{" and last "}". The reply is outside input (meeting speech can steer the
// model): it is read with size and depth limits, citations are kept to the lines the model was shown, and
// every word of the answer must be found in the cited lines, their neighbours, the notes items that cite them
// and the names and terms they mention. When the cited lines do not hold the answer, up to three shown lines
// that do are cited in their place. Nothing is repaired.
//
//   AnswerOutcome read = ask_answer_parse(reply, {lines, notes, shown, question, pack.content_words, names});
//
// Pure functions; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/event.h"
#include "engine/notes/notes_keeper.h"
#include "engine/records/notes_content.h"
#include "translate/text/content_words.h"

namespace tavro::engine {

// kAskCiteAnew: the most lines an answer is cited anew with.
inline constexpr std::size_t kAskCiteAnew = 3;

// AskGrounds: what an answer is read and checked against.
struct AskGrounds {
  std::span<const MeetingLine> lines;  // the meeting's lines, oldest first
  const MeetingNotes& notes;
  std::span<const std::size_t> shown;  // the positions the model was shown, ascending
  std::string_view question;
  translate::ContentWords question_terms = nullptr;  // the pack's splitter of the reader's language
  std::string_view names_and_terms;                  // trimmed
};

// json_line_id: a line id from one element of "lines": a non-negative JSON integer, or a string of decimal
// digits (an optional "+" first) that fits in 64 bits once trimmed and stripped of the "[" and "]" at its ends.
// None for everything else: negative numbers, fractions and exponents (3.0 too), signs alone, overflow.
std::optional<std::uint64_t> json_line_id(const nlohmann::json& value);

// ask_answer_check: Found with `answer` and `cited` when every word of the answer (by the question terms)
// is held by the grounding texts: the lines cited or next to a cited one, the decisions and action items
// (task, owner, due) citing one of them, and the names-and-terms entries these mention. A missing word that
// the question itself says is excused unless it holds an ASCII digit. Otherwise Withheld with the answer and
// the missing words in order.
AnswerOutcome ask_answer_check(std::string_view answer, std::span<const std::uint64_t> cited,
                               const AskGrounds& grounds);

// ask_answer_parse: Unavailable when the reply holds no readable JSON value; NotSaid when the trimmed
// "answer" (a string, else empty) or the cited ids are empty; else Found when the answer holds with the shown
// ids it cites, or with the at most kAskCiteAnew shown lines that hold most of its words (the later line on a
// tie); else the first check's Withheld, or NotSaid when no shown line was cited.
AnswerOutcome ask_answer_parse(std::string_view reply, const AskGrounds& grounds);

}  // namespace tavro::engine
