// What the worker and the retranslation threads use of the retranslation work: finding a shown line's job,
// checking a new translation of it, and publishing the retranslated or refined line. The retranslation work
// owns the jobs, their context and how a retranslated line reaches the application; these are the least
// interfaces the engine needs.
//
//   auto job = retranslation.job_find(line_id);
//   if (!job) return forgotten(line_id);
//   auto checked = retranslation.check_condensed(job->line, answer);
//   if (!checked) return refuse(line_id, checked.error());
//   if (!retranslation.publish(*checked, events)) end();   // the application is gone
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/channel.h"
#include "engine/event.h"
#include "engine/records/session_translator.h"
#include "translate/model.h"
#include "translate/packs/language_pack.h"

namespace tavro::engine {

// ModelAnswer: a model's answer text, or the display text of its error. The error stays a plain text: it is
// all that reaches the application (Event::Reply::error, a Failed refusal's error), the engine's own
// refusals ("the condensed translation lost ...") are texts of the same kind, and no caller acts on a kind.
using ModelAnswer = std::expected<std::string, std::string>;

// StrongerModelCall: asks the stronger cloud model with a chat request (at most 300 output tokens); the
// model's text or the display text of its error. Called once.
using StrongerModelCall = std::function<ModelAnswer(std::span<const translate::ChatMessage> request)>;

// RetranslateRefusal: why a retranslation gives no line (sent as Event::NotRetranslated).
struct RetranslateRefusal {
  NotRetranslatedReason reason = NotRetranslatedReason::Failed;
  std::optional<std::string> error;  // with Failed: the text

  friend bool operator==(const RetranslateRefusal&, const RetranslateRefusal&) = default;
};

// failed_refusal: a Failed refusal with `text`.
inline RetranslateRefusal failed_refusal(std::string text) {
  return {.reason = NotRetranslatedReason::Failed, .error = std::move(text)};
}

// RetranslatedLine: a line with a new translation, ready to publish: the line as it is to be shown, and for a
// refined line the seconds from the refine job's making to its answer.
struct RetranslatedLine {
  Event::Line line;
  std::optional<float> refine_seconds;

  friend bool operator==(const RetranslatedLine&, const RetranslatedLine&) = default;
};

// CheckedLine: a retranslation that passed its check, or the reason it did not.
using CheckedLine = std::expected<RetranslatedLine, RetranslateRefusal>;

// RetranslateJob: a shown line that can still be retranslated: the line as shown (its current translation in
// `line.target`), its source text, and the codes of the pair that served it.
struct RetranslateJob {
  Event::Line line;
  std::string source;
  std::string source_language;
  std::string target_language;
};

class Retranslation;

// deliver_checked: publishes a checked line through `retranslation`, or sends NotRetranslated for `line_id`
// with the refusal's reason. False only when the published line was not delivered; a refusal nobody receives
// needs no report.
bool deliver_checked(const CheckedLine& checked, std::uint64_t line_id, Retranslation& retranslation,
                     base::Sender<Event>& events);

class Retranslation {
 public:
  virtual ~Retranslation() = default;

  // job_find: the job of line `line_id`; none when the line is no longer known.
  virtual std::optional<RetranslateJob> job_find(std::uint64_t line_id) = 0;

  // messages_for: the chat request that retranslates the job's line with the lines around it.
  virtual std::vector<translate::ChatMessage> messages_for(const RetranslateJob& job) = 0;

  // check_answer: an error passes on as a Failed refusal; otherwise the answer glossed, accepted by the
  // pack's target-script test and different from the line's current translation (else Same), as the checked
  // line with its number report, negation result and the term mentions found in `term_text`.
  [[nodiscard]] virtual CheckedLine check_answer(const translate::LanguagePack& pack, const Event::Line& line,
                                                 const ModelAnswer& answer, std::string_view term_text) = 0;

  // check_condensed: refuses an error, an empty answer ("the translation was empty") and a condensed line
  // that lost a name, number, negation or condition; otherwise the checked line.
  [[nodiscard]] virtual CheckedLine check_condensed(const Event::Line& line, const ModelAnswer& answer) = 0;

  // publish: finds the line and sends the updated line as an event; false when the event was not delivered.
  virtual bool publish(const RetranslatedLine& line, base::Sender<Event>& events) = 0;

  // run: retranslates `lines` on request (speak-to-type) with the session's translator and the first glossary
  // text, each answer checked like check_answer; each line ends in its retranslated line or a refusal event.
  virtual void run(SessionTranslator& translator, std::span<const std::uint64_t> lines,
                   std::string_view glossary_text) = 0;

  // unavailable: answers a retranslation request that cannot run: the line's last event again when the line
  // is known, else NotRetranslated with Forgotten.
  virtual void unavailable(std::uint64_t line_id) = 0;

  // start_thread: starts one "tavro-retranslate" thread for `line_id` with the stronger model (none answers
  // itself without a translator); a failed start sends NotRetranslated with Failed and the system's text.
  virtual void start_thread(std::uint64_t line_id, SessionTranslator* translator, std::string_view glossary_text) = 0;

  // names_mentioned: the names of `names` (pairs of texts) that `text` mentions, spaces ignored.
  virtual std::vector<std::string> names_mentioned(const std::vector<std::pair<std::string, std::string>>& names,
                                                   std::string_view text) = 0;
};

}  // namespace tavro::engine
