/*
 * Takes a shown line by its id, gets a new translation for it and ends with either a replacement
 * line or a NotRetranslated event. There are three routes: a detached thread that asks a stronger
 * model, a loop on the caller's thread through the session's translator, and a correction that
 * builds a temporary translator for another source language. The first two share
 * retranslate_check_answer, while the correction relies on the checks made during its own
 * translation. SessionRetranslation passes its stored lines and event sender to these functions
 * and decides what happens when no translator is loaded.
 */
#include "engine/rework/session_retranslation.h"

#include <algorithm>
#include <utility>

#include "base/unicode.h"
#include "engine/lines/term_mentions.h"
#include "engine/models/cloud_part.h"
#include "engine/models/loaded_translator.h"
#include "engine/requests/worker_requests.h"
#include "engine/rework/heard_language.h"
#include "engine/rework/retranslation_thread.h"
#include "engine/threads/thread_names.h"
#include "engine/translation_restart/translation_health.h"
#include "translate/boost_routes.h"
#include "translate/checks/gloss.h"
#include "translate/checks/pack_checks.h"
#include "translate/glossary/glossary.h"
#include "translate/requests/engine_backend.h"

namespace tavro::engine {
namespace {

void refuse(base::Sender<Event>& events, std::uint64_t id, RetranslateRefusal refusal) {
  (void)events.send(
      Event{Event::NotRetranslated{.id = id, .reason = refusal.reason, .error = std::move(refusal.error)}});
}

void forgotten(base::Sender<Event>& events, std::uint64_t id) {
  refuse(events, id, RetranslateRefusal{.reason = NotRetranslatedReason::Forgotten});
}

// The request of a retranslation: the translator's own messages for the line, after the two lines before it.
std::vector<translate::ChatMessage> retranslate_messages(const RetranslateShared& shared,
                                                         const translate::Translator& translator,
                                                         const Event::Line& line) {
  return translate::translation_messages_build(translator, line_context(shared, line.id), line.source);
}

// Reduces the translator's error to its display text, so an answer from the session's own
// translator can go through the same check as one from the stronger model.
ModelAnswer text_answer(translate::TextResult result) {
  if (!result) return std::unexpected(result.error().display());
  return std::move(*result);
}

// deliver: the checked line filed and sent, or its refusal.
void deliver(const RetranslateShared& shared, std::uint64_t id, CheckedLine checked, base::Sender<Event>& events) {
  if (!checked) return refuse(events, id, std::move(checked.error()));
  (void)retranslate_job(shared, std::move(checked->line), events);
}

void publish_corrected(const RetranslateShared& shared, std::uint64_t id, CorrectedLine corrected,
                       base::Sender<Event>& events) {
  if (!corrected) return refuse(events, id, std::move(corrected.error()));
  (void)retranslate_job(shared, std::move(*corrected), events);
}

// This route does not pass through retranslate_check_answer, so the number report and the
// source_kept flag are carried over from the translation itself.
CorrectionAnswer correction_answer(translate::LineResult result) {
  if (!result) return std::unexpected(result.error().display());
  return translate::CheckedTranslation{
      .text = std::move(result->text), .numbers = std::move(result->numbers), .source_kept = result->source_kept};
}

// The temporary translator's answer: the chosen pack with the worker's settings and a clone of its cloud part.
CorrectionAnswer translate_heard(const HeardLanguageRequest& request, const translate::LanguagePack& pack,
                                 const Event::Line& line) {
  translate::Translator& worker = *request.translator;
  // The temporary translator below is given *backend, so the clone is declared first and destroyed
  // last.
  std::unique_ptr<translate::EngineBackend> backend = cloud_part_clone(worker.backend(), worker.backend().engine);
  translate::Glossary glossary = translate::glossary_new();
  // The mode follows the language the line was heard in, not the worker's pack: true for "ko",
  // false for any other source.
  translate::glossary_set_mode(glossary, pack.source == "ko");
  translate::glossary_set_primary(glossary, request.first_glossary);
  translate::glossary_set_secondary(glossary, request.second_glossary);
  translate::Translator temporary(pack, std::move(glossary), *backend);
  temporary.condensed = worker.condensed;
  temporary.tone = worker.tone;
  return correction_answer(translate::translate_with_repeat_check(temporary, line.source, {}));
}

}  // namespace

CheckedLine retranslate_check_answer(const translate::LanguagePack& pack, const Event::Line& line,
                                     const ModelAnswer& answer, std::string_view glossary_text) {
  if (!answer) return std::unexpected(failed_refusal(answer.error()));
  // Trimmed before glossing, so stray white space around the answer neither reaches the shown line
  // nor makes a blank answer look like text.
  std::string candidate = translate::gloss_or_keep(line.source, base::trim_white_space(*answer));
  // A pack without a script test skips that half of the condition, but an empty candidate is
  // refused for every pack.
  if (candidate.empty() || (pack.written_in_target != nullptr && !pack.written_in_target(candidate))) {
    return std::unexpected(failed_refusal(std::string(kNotInTargetText)));
  }
  // Both sides are compared trimmed: a candidate "old" against a target "old " counts as Same, and
  // the shown line is left alone.
  if (candidate == base::trim_white_space(line.target)) {
    return std::unexpected(RetranslateRefusal{.reason = NotRetranslatedReason::Same});
  }
  // Starts from a copy, so the id, source and language pair stay as they were. refine_seconds is
  // not set, which makes publish keep the line's latency.
  RetranslatedLine checked{.line = line};
  checked.line.numbers = translate::pack_numbers_check(pack, line.source, candidate);
  checked.line.negation_flipped = translate::negation_changed(pack, line.source, candidate);
  // Terms are looked up afresh from the source and the glossary text, so mentions that belonged to
  // the old translation are not carried over.
  checked.line.glossary = find_term_mentions(line.source, candidate, glossary_text);
  checked.line.error.reset();
  checked.line.untranslated = false;
  checked.line.via = LineVia::Retranslated;
  // Moved last, because the number, negation and term checks above still read the candidate.
  checked.line.target = std::move(candidate);
  return checked;
}

void resend_lines_unchanged(const RetranslateShared& shared, std::span<const std::uint64_t> ids,
                            base::Sender<Event>& events) {
  // Each id leads to one send, the stored line or Forgotten, so an id that is no longer known does
  // not pass in silence. Nothing is filed again.
  for (const std::uint64_t id : ids) {
    if (auto line = find_main_line(shared, id)) {
      (void)events.send(Event{std::move(*line)});
    } else {
      forgotten(events, id);
    }
  }
}

// The order of the guards decides which refusal is sent: an unknown line is Forgotten even while
// the model is still loading. The later steps also depend on the earlier ones, since choosing a
// model needs both the line and the translator's backend. Every refusal returns before a record is
// built.
void start_retranslate_thread(const RetranslateShared& shared, const translate::Translator* translator,
                              std::uint64_t line_id, std::string_view glossary_text, base::Sender<Event>& events,
                              ThreadStarter& threads) {
  std::optional<Event::Line> line = find_main_line(shared, line_id);
  if (!line) return forgotten(events, line_id);
  if (translator == nullptr) return refuse(events, line_id, failed_refusal(std::string(kModelLoadingText)));
  std::optional<StrongerModelCall> call = retranslate_model_call(*line, translator->backend());
  if (!call) return refuse(events, line_id, RetranslateRefusal{.reason = NotRetranslatedReason::NoStrongerModel});

  // Shared so that the body stays copyable; only the thread moves out of it.
  auto record = std::make_shared<RetranslationRecord>(
      RetranslationRecord{.pack = translator->pack,
                          .events = events,
                          .line = *line,
                          .source = line->source,
                          .request = retranslate_messages(shared, *translator, *line),
                          .term_lists = translate::glossary_apply(translator->glossary, "", line->source).names,
                          .term_text = std::string(glossary_text),
                          .stronger_model_call = std::move(*call),
                          .line_id = line_id,
                          .jobs = std::make_shared<SessionRetranslation>(shared, events, nullptr)});
  // The lambda holds only the record, and the record has its own copy of the glossary text, so the
  // caller's view may end once this function returns. The first run moves the record out, so the
  // body must run only once.
  auto started =
      start_thread_let_run(threads, kRetranslateThread, [record] { retranslate_thread_body(std::move(*record)); });
  // The body sends its refusals from the thread itself, so a thread that did not start has to be
  // reported here or the request would end without an event.
  if (!started) return refuse(events, line_id, failed_refusal(started.error().error.message));
}

void retranslate_run(const RetranslateShared& shared, translate::Translator& translator,
                     std::span<const std::uint64_t> ids, std::string_view glossary_text, base::Sender<Event>& events) {
  translate::EngineBackend& backend = translator.backend();
  // A refusal does not stop the loop: with ids 7, 8 and 9, where 8 is no longer stored, 7 and 9
  // are asked again and 8 is reported as Forgotten.
  for (const std::uint64_t id : ids) {
    std::optional<Event::Line> line = find_main_line(shared, id);
    if (!line) {
      forgotten(events, id);
      continue;
    }
    const std::vector<translate::ChatMessage> messages = retranslate_messages(shared, translator, *line);
    // Still true without a cloud, as chat_cloud_first then falls back to the device. Only a
    // backend with both a cloud and a route table can end up on chat_device, when the table does
    // not allow this pack.
    const bool cloud_first =
        !backend.cloud || !backend.routes || translate::boost_route_allows(*backend.routes, translator.pack.id);
    ModelAnswer answer = text_answer(cloud_first ? translate::chat_cloud_first(backend, messages, kRetranslateTokens)
                                                 : translate::chat_device(backend, messages, kRetranslateTokens));
    deliver(shared, id, retranslate_check_answer(translator.pack, *line, answer, glossary_text), events);
  }
}

void heard_language_correct(const RetranslateShared& shared, const HeardLanguageRequest& request,
                            base::Sender<Event>& events) {
  std::optional<Event::Line> line = find_line(shared, request.line_id);
  if (!line) return forgotten(events, request.line_id);
  // For a line translated from ko to en, the language "en" means the speech was already in the
  // target language. Nothing has to be translated, so the pack is null and the answer empty.
  // Because this comes before the translator test, it also works while the model is loading.
  if (request.language == line->pair.target) {
    return publish_corrected(shared, line->id, heard_language_line(*line, nullptr, CorrectionAnswer()), events);
  }
  // Looked up before the translator is tested, so a language without a pack gets the missing-pack
  // text even while the model is loading.
  std::optional<translate::LanguagePack> pack = correction_pack(request.language, *line);
  if (!pack) {
    return refuse(events, line->id, failed_refusal(missing_pack_text(request.language, line->pair.target)));
  }
  if (request.translator == nullptr) return refuse(events, line->id, failed_refusal(std::string(kModelLoadingText)));
  // During a restart the error takes the place of an answer, and the worker's translator is left
  // untouched.
  const CorrectionAnswer answer = request.restarting
                                      ? CorrectionAnswer(std::unexpected(std::string(kLineRestartingText)))
                                      : translate_heard(request, *pack, *line);
  publish_corrected(shared, line->id, heard_language_line(*line, &*pack, answer), events);
}

// The job holds copies of the line and its languages, so it stays usable if the stored line goes
// away. Only main lines are found.
std::optional<RetranslateJob> SessionRetranslation::job_find(std::uint64_t line_id) {
  std::optional<Event::Line> line = find_main_line(shared_, line_id);
  if (!line) return std::nullopt;
  RetranslateJob job{.line = *line,
                     .source = line->source,
                     .source_language = line->pair.source,
                     .target_language = line->pair.target};
  return job;
}

// Works without a loaded translator: the pack comes from the line's own code, with a new glossary
// and no tone, so the session's glossary and tone play no part. An unknown code gives an empty
// list, which callers have to expect.
std::vector<translate::ChatMessage> SessionRetranslation::messages_for(const RetranslateJob& job) {
  std::optional<translate::LanguagePack> pack = translate::pack_by_code(job.line.lang);
  if (!pack) return {};
  return translate::translation_messages_for(*pack, translate::glossary_new(), false, translate::Tone::None,
                                             line_context(shared_, job.line.id), job.source);
}

CheckedLine SessionRetranslation::check_answer(const translate::LanguagePack& pack, const Event::Line& line,
                                               const ModelAnswer& answer, std::string_view term_text) {
  return retranslate_check_answer(pack, line, answer, term_text);
}

CheckedLine SessionRetranslation::check_condensed(const Event::Line& line, const ModelAnswer& answer) {
  // Tested first so that a blank answer is refused with kEmptyCorrectionText;
  // retranslate_check_answer would report it as kNotInTargetText. An error is not blank and goes
  // on to the steps below.
  if (answer && base::trim_white_space(*answer).empty()) {
    return std::unexpected(failed_refusal(std::string(kEmptyCorrectionText)));
  }
  std::optional<translate::LanguagePack> pack = translate::pack_by_code(line.lang);
  if (!pack) return std::unexpected(failed_refusal(missing_pack_text(line.pair.source, line.pair.target)));
  return retranslate_check_answer(*pack, line, answer, "");
}

bool SessionRetranslation::publish(const RetranslatedLine& line, base::Sender<Event>& events) {
  Event::Line shown = line.line;
  // A refined line shows its refinement time as latency; without one the stored latency stays. The
  // lower bound turns a negative time, as after a clock set back, into 0.
  if (line.refine_seconds) shown.latency = std::max(0.0F, *line.refine_seconds);
  return retranslate_job(shared_, std::move(shown), events);
}

void SessionRetranslation::run(SessionTranslator& translator, std::span<const std::uint64_t> lines,
                               std::string_view glossary_text) {
  translate::Translator* loaded = translator_in(translator);
  // Without a loaded translator the lines are sent again as they are, whereas start_thread refuses
  // in the same situation.
  if (loaded == nullptr) return resend_lines_unchanged(shared_, lines, events_);
  retranslate_run(shared_, *loaded, lines, glossary_text, events_);
}

void SessionRetranslation::unavailable(std::uint64_t line_id) {
  // A span of one element over the parameter, used only until the call returns.
  resend_lines_unchanged(shared_, std::span<const std::uint64_t>(&line_id, 1), events_);
}

void SessionRetranslation::start_thread(std::uint64_t line_id, SessionTranslator* translator,
                                        std::string_view glossary_text) {
  // A missing translator and one that is still loading both become null here, which
  // start_retranslate_thread answers with the loading refusal.
  const translate::Translator* loaded = translator != nullptr ? translator_in(*translator) : nullptr;
  std::shared_ptr<ThreadStarter> threads = threads_ ? threads_ : system_thread_starter();
  start_retranslate_thread(shared_, loaded, line_id, glossary_text, events_, *threads);
}

// match_ignoring_spaces returns the mentions the text lacks, so the names found are those not in
// its result. Given the pairs ("Minsoo", "민수") and ("Seoul", "서울") and a text with only Seoul,
// Minsoo is missing and the result is "Seoul". The order of `names` is kept, and a pair listed
// twice is returned twice.
std::vector<std::string> SessionRetranslation::names_mentioned(
    const std::vector<std::pair<std::string, std::string>>& names, std::string_view text) {
  std::vector<TermMention> mentions;
  mentions.reserve(names.size());
  for (const auto& [target, source] : names) mentions.push_back(TermMention{.name = source, .rendering = target});
  const std::vector<TermMention> missing = match_ignoring_spaces(mentions, text);
  std::vector<std::string> found;
  for (const TermMention& mention : mentions) {
    if (std::find(missing.begin(), missing.end(), mention) == missing.end()) found.push_back(mention.rendering);
  }
  return found;
}

}  // namespace tavro::engine
