/*
 * Answers one question from the meeting's lines with at most two model requests. It picks the
 * lines that fit, builds the instruction and request from them, and has the reply checked against
 * the same lines. The result is an outcome, an empty optional when a request was stopped, or the
 * engine's error.
 */
#include "engine/ask/answer_question.h"

#include <string>
#include <utility>
#include <vector>

#include "base/unicode.h"
#include "engine/ask/ask_answer.h"
#include "engine/ask/ask_lines.h"
#include "engine/ask/ask_prompt.h"

namespace tavro::engine {

// The closure keeps a reference to `translator`, so the translator must outlive the returned model
// and its copies.
QuestionModel question_model(translate::Translator& translator) {
  return QuestionModel{
      .pack = translator.pack,
      .ask = [&translator](std::string_view instruction, std::string_view request, std::int32_t max_tokens,
                           bool yielding, const StopCheck& stop) -> PlainOutcome {
        if (yielding) return ask_plain_model_yielding(translator, instruction, request, max_tokens, stop);
        return ask_plain_model_streamed(translator, instruction, request, max_tokens, stop);
      }};
}

AskOutcome answer_question(const QuestionModel& model, std::span<const MeetingLine> lines, const MeetingNotes& notes,
                           std::string_view names_and_terms, const QuestionExcerpt& question, const StopCheck& stop) {
  if (lines.empty()) return AnswerOutcome{AnswerOutcome::NoLines{}};
  const std::vector<std::size_t> shown = ask_lines_pick(lines, notes, question.text, model.pack.content_words);
  // Lines none of which fits the request could only be answered "not said": the model is not asked.
  if (shown.empty()) return AnswerOutcome{AnswerOutcome::NotSaid{}};

  const std::string_view names = base::trim_white_space(names_and_terms);
  const std::string instruction = ask_instruction(model.pack, names);
  const std::string request = ask_prompt(lines, notes, shown, question.text);
  // With a limit of 2, tries 0 and 1 give way and later ones do not, so a question that keeps
  // being stopped stops yielding.
  const bool yielding = question.tries < kAskYieldingTries;
  // Both replies are checked against these grounds, so the second gets no looser test.
  const AskGrounds grounds{.lines = lines,
                           .notes = notes,
                           .shown = shown,
                           .question = question.text,
                           .question_terms = model.pack.content_words,
                           .names_and_terms = names};

  PlainOutcome reply = model.ask(instruction, request, kAskTokens, yielding, stop);
  if (!reply) return std::unexpected(std::move(reply.error()));
  if (!*reply) return std::optional<AnswerOutcome>();
  AnswerOutcome read = ask_answer_parse(**reply, grounds);

  const auto* withheld = std::get_if<AnswerOutcome::Withheld>(&read.value);
  // Without unsupported words a retry would have nothing to name, so the withheld answer stands.
  if (withheld == nullptr || withheld->unsupported.empty()) return read;
  reply = model.ask(instruction, ask_retry_prompt(request, withheld->unsupported), kAskTokens, yielding, stop);
  if (!reply) return std::unexpected(std::move(reply.error()));
  // A stop during the retry also discards the first answer; the caller sees the question as
  // stopped, not as withheld.
  if (!*reply) return std::optional<AnswerOutcome>();
  return ask_answer_parse(**reply, grounds);
}

}  // namespace tavro::engine
