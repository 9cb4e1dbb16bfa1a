// The session's retranslation of shown lines over its recent lines: one line again with a stronger model on its
// own "tavro-retranslate" thread (Retranslate), lines again with the session's translator on the worker's thread
// (RetranslateLines, after a tone switch), or sent again unchanged while the translator loads; and the
// translation worker's correction of the language a line was heard in (RetranslateText).
//
//   auto retranslation = std::make_shared<SessionRetranslation>(recent, events, threads);   // one per session
//   retranslation->start_thread(line_id, translator, glossary_text);   // the outcome arrives as events
//
// A "tavro-retranslate" thread is never joined and may outlive its session: it owns copies of the pack, the line,
// the messages, the cloud client, the recent lines and the event sender, and nothing of the worker.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/channel.h"
#include "engine/event.h"
#include "engine/lines/recent_lines.h"
#include "engine/services/retranslation.h"
#include "engine/threads/engine_thread.h"
#include "translate/packs/language_pack.h"
#include "translate/translator.h"

namespace tavro::engine {

// The refusals of a retranslation.
inline constexpr std::string_view kNotInTargetText = "the stronger model did not answer in the target language";

// retranslate_check_answer: a failure passes on as Failed; the answer trimmed and glossed against the line's
// source; blank, or not in the pack's target language: Failed kNotInTargetText; equal to the line's trimmed
// target: Same; otherwise the line with that text, its number report, the negation check, the term mentions of
// `glossary_text`, no error, not untranslated, via "retranslated".
CheckedLine retranslate_check_answer(const translate::LanguagePack& pack, const Event::Line& line,
                                     const ModelAnswer& answer, std::string_view glossary_text);

// resend_lines_unchanged: each line of `ids` found among the main lines again as it was; Forgotten for the rest.
void resend_lines_unchanged(const RetranslateShared& shared, std::span<const std::uint64_t> ids,
                            base::Sender<Event>& events);

// start_retranslate_thread: one Retranslate: Forgotten for a line not among the main lines; Failed "the
// translation model is still loading" without a translator; NoStrongerModel when retranslate_model_call has no
// model for the line; otherwise a detached "tavro-retranslate" thread asks it (with the line's context and the
// translator's messages), checks the answer and publishes the line or sends the refusal. A thread that cannot
// start is Failed with the start's text.
void start_retranslate_thread(const RetranslateShared& shared, const translate::Translator* translator,
                              std::uint64_t line_id, std::string_view glossary_text, base::Sender<Event>& events,
                              ThreadStarter& threads);

// retranslate_run: RetranslateLines on the calling thread, one id after the other: each main line asked again
// through the cloud first (the device when there is no cloud, when it fails, or when the route table keeps the
// pair on the device), at most 300 tokens, checked by retranslate_check_answer and published, or refused.
void retranslate_run(const RetranslateShared& shared, translate::Translator& translator,
                     std::span<const std::uint64_t> ids, std::string_view glossary_text, base::Sender<Event>& events);

// HeardLanguageRequest: a RetranslateText on the translation worker.
struct HeardLanguageRequest {
  std::uint64_t line_id = 0;
  std::string_view language;                    // the code of the language the line was spoken in, as a page sent it
  translate::Translator* translator = nullptr;  // none: still loading
  bool restarting = false;                      // translation restarts or keeps a failure
  std::string_view first_glossary;
  std::string_view second_glossary;
};

// heard_language_correct: the line (main, then side lines) shown again as heard when the language is its
// target, or translated from that language by a temporary translator for the pack into its target (the worker's
// tone and condensed settings, a clone of its cloud part, both glossary texts); Forgotten, the missing-pack text,
// "the translation model is still loading", "translation is restarting" and the translation's failure are the
// refusals. Runs on the calling thread.
void heard_language_correct(const RetranslateShared& shared, const HeardLanguageRequest& request,
                            base::Sender<Event>& events);

// SessionRetranslation: Retranslation over the session's recent lines.
class SessionRetranslation final : public Retranslation {
 public:
  SessionRetranslation(RetranslateShared shared, base::Sender<Event> events, std::shared_ptr<ThreadStarter> threads)
      : shared_(std::move(shared)), events_(std::move(events)), threads_(std::move(threads)) {}

  std::optional<RetranslateJob> job_find(std::uint64_t line_id) override;
  std::vector<translate::ChatMessage> messages_for(const RetranslateJob& job) override;
  [[nodiscard]] CheckedLine check_answer(const translate::LanguagePack& pack, const Event::Line& line,
                                         const ModelAnswer& answer, std::string_view term_text) override;
  [[nodiscard]] CheckedLine check_condensed(const Event::Line& line, const ModelAnswer& answer) override;
  bool publish(const RetranslatedLine& line, base::Sender<Event>& events) override;
  void run(SessionTranslator& translator, std::span<const std::uint64_t> lines,
           std::string_view glossary_text) override;
  void unavailable(std::uint64_t line_id) override;
  void start_thread(std::uint64_t line_id, SessionTranslator* translator, std::string_view glossary_text) override;
  std::vector<std::string> names_mentioned(const std::vector<std::pair<std::string, std::string>>& names,
                                           std::string_view text) override;

 private:
  RetranslateShared shared_;
  base::Sender<Event> events_;
  std::shared_ptr<ThreadStarter> threads_;
};

}  // namespace tavro::engine
