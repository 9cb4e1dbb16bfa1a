/*
 * Answers a request to show a caption line again for a different spoken language. The calling
 * thread looks the line up and settles what needs no model: a forgotten line, a missing pack, or
 * the target language itself. A real translation is packed into a job that a separate thread works
 * through, and heard_language_line builds the line in both cases. Outcomes leave as events, so the
 * returned bool speaks only of delivery.
 */
#include "engine/rework/caption_correction.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/lines/recent_lines.h"
#include "engine/models/session_model.h"
#include "engine/rework/heard_language.h"
#include "engine/threads/engine_thread.h"
#include "engine/threads/thread_names.h"
#include "translate/glossary/glossary_text.h"
#include "translate/messages.h"
#include "translate/translator.h"

namespace tavro::engine {
namespace {

// True means the refusal was delivered, not that the correction worked, so callers can return it
// as it is.
bool refuse(std::uint64_t id, RetranslateRefusal refusal, base::Sender<Event>& events) {
  return events
      .send(Event{Event::NotRetranslated{.id = id, .reason = refusal.reason, .error = std::move(refusal.error)}})
      .has_value();
}

// publish: the corrected line, or its refusal; false when the application is gone.
bool publish(const RetranslateShared& recent, const Event::Line& shown, CorrectedLine corrected,
             base::Sender<Event>& events) {
  if (!corrected) return refuse(shown.id, std::move(corrected.error()), events);
  return retranslate_job(recent, std::move(*corrected), events);
}

// CorrectionJob: what the correction thread owns.
struct CorrectionJob {
  // The job holds its own copies because the thread may still run after the call that made it has
  // returned.
  translate::LanguagePack pack;
  base::Sender<Event> events;
  Event::Line line;
  std::vector<translate::GlossaryEntry> entries;
  ModelChat model;
  RetranslateShared recent;
};

void caption_retranslate_thread_body(CorrectionJob& job) {
  auto checked = translate::translate_checked(caption_draft_translate(job.pack, job.model), job.pack, job.line.source,
                                              job.entries);
  // Only the display text of the error is kept; heard_language_line then turns it into a Failed
  // refusal.
  CorrectionAnswer answer =
      checked ? CorrectionAnswer(std::move(*checked)) : CorrectionAnswer(std::unexpected(checked.error().display()));
  (void)publish(job.recent, job.line, heard_language_line(job.line, &job.pack, answer), job.events);
}

}  // namespace

translate::TranslateText caption_draft_translate(const translate::LanguagePack& pack, ModelChat model) {
  // Pack and model are captured by value, since the returned function can outlive both parameters.
  return [pack, model = std::move(model)](std::string_view text, std::string_view,
                                          std::string_view) -> std::expected<std::string, translate::TranslationError> {
    // Tested on each call rather than when the function is built, so a missing model takes the
    // same path as a failed translation.
    if (!model) return std::unexpected(translate::TranslationError::server(std::string(kModelNotLoadedText)));
    const std::vector<translate::ChatMessage> messages = {
        {translate::system_message(pack, ""), translate::ChatRole::System},
        {translate::user_message(pack, "", text), translate::ChatRole::User}};
    return model(messages, translate::kLineTokens);
  };
}

bool start_caption_retranslate_thread(const CaptionContext& context, std::uint64_t line_id, std::string_view named,
                                      std::string_view glossary_text, base::Sender<Event>& events) {
  std::optional<Event::Line> shown = find_line(context.recent, line_id);
  if (!shown) return refuse(line_id, RetranslateRefusal{.reason = NotRetranslatedReason::Forgotten}, events);
  // This must come before the pack lookup: for an en to es line, "es" needs no translation, while
  // "ko" goes on to find ko-es.
  if (named == shown->pair.target) {
    return publish(context.recent, *shown, heard_language_line(*shown, nullptr, CorrectionAnswer()), events);
  }
  std::optional<translate::LanguagePack> pack = correction_pack(named, *shown);
  if (!pack) return refuse(line_id, failed_refusal(missing_pack_text(named, shown->pair.target)), events);

  // The caller's entries come first and those of the second glossary are appended.
  std::vector<translate::GlossaryEntry> entries = translate::user_entries(glossary_text);
  for (translate::GlossaryEntry& entry : translate::user_entries(context.second_glossary_text)) {
    entries.push_back(std::move(entry));
  }
  // Shared so that the body stays copyable; only the thread moves out of it.
  auto job = std::make_shared<CorrectionJob>(CorrectionJob{.pack = *pack,
                                                           .events = events,
                                                           .line = *shown,
                                                           .entries = std::move(entries),
                                                           .model = context.translation_model,
                                                           .recent = context.recent});
  auto started =
      start_thread_let_run(*context.threads, kRetranslateThread, [job] { caption_retranslate_thread_body(*job); });
  // The body never ran, so this refusal is the request's only event.
  if (!started) return refuse(line_id, failed_refusal(started.error().error.message), events);
  return true;
}

}  // namespace tavro::engine
