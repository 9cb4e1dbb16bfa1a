// Answering a question over the meeting: the lines to show are chosen, the model is asked for a short
// answer with the ids of the lines it comes from, and the answer is checked against those lines. An answer
// using words the lines do not have is asked for once more with those words named; the second answer
// decides. A question over no lines, or over lines none of which fits the request, is answered without the
// model.
//
//   QuestionModel model = question_model(translator);
//   AskOutcome outcome = answer_question(model, lines, notes, glossary_text, question, stop);
//   if (outcome && !*outcome) question.tries += 1;   // stopped: tried again later
//
// Runs on the calling thread and blocks it while the model answers; keeps nothing between calls.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "engine/notes/notes_keeper.h"
#include "engine/records/notes_content.h"
#include "engine/services/plain_requests.h"
#include "engine/services/request_model.h"
#include "translate/packs/language_pack.h"
#include "translate/translator.h"

namespace tavro::engine {

// kAskTokens: the answer limit of a question request.
inline constexpr std::int32_t kAskTokens = 240;
// kAskYieldingTries: the tries that give way to other requests waiting for the engine.
inline constexpr std::uint32_t kAskYieldingTries = 2;

// QuestionAsk: one plain request of a question: instruction, request text, token limit, whether it gives way
// to waiting requests, and the caller's stop test.
using QuestionAsk = std::function<PlainOutcome(std::string_view instruction, std::string_view request,
                                               std::int32_t max_tokens, bool yielding, const StopCheck& stop)>;

// QuestionModel: the pack of the session (its question prompt, terms label and question terms) and the request.
struct QuestionModel {
  const translate::LanguagePack& pack;
  QuestionAsk ask;
};

// question_model: questions on `translator`, through ask_plain_model_yielding when yielding, otherwise
// ask_plain_model_streamed. Borrows the translator.
QuestionModel question_model(translate::Translator& translator);

// answer_question: NoLines without lines and NotSaid when no line fits the request, neither asking the model.
// Otherwise one request (kAskTokens; yielding while `question.tries` is below kAskYieldingTries) read by
// ask_answer_parse; a Withheld answer with words is asked for again once with ask_retry_prompt, and that
// answer replaces it. Stopped (none) or the engine's error when a request ended so.
AskOutcome answer_question(const QuestionModel& model, std::span<const MeetingLine> lines, const MeetingNotes& notes,
                           std::string_view names_and_terms, const QuestionExcerpt& question, const StopCheck& stop);

}  // namespace tavro::engine
