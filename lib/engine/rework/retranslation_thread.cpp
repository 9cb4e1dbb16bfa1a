#include "engine/rework/retranslation_thread.h"

#include <chrono>
#include <deque>

#include "translate/checks/answer_issues.h"
#include "translate/checks/gloss.h"
#include "translate/checks/pack_checks.h"
#include "translate/requests/request_tools.h"

namespace tavro::engine {
namespace {

bool loses_something(const translate::LanguagePack& pack, std::string_view source,
                     std::span<const translate::ChatMessage> request, std::span<const std::vector<std::string>> names,
                     std::string_view answer) {
  return translate::asks_condensed(request) && !translate::translation_issues(pack, source, answer, names).empty();
}

std::vector<std::vector<std::string>> name_forms(const std::vector<std::pair<std::string, std::string>>& names) {
  std::vector<std::vector<std::string>> forms;
  forms.reserve(names.size());
  for (const auto& [target, source] : names) forms.push_back({target, source});
  return forms;
}

// The newest two of the jobs queued now, the first of which has just arrived; older ones are dropped unworked.
std::deque<CloudRefineJob> newest_jobs(CloudRefineJob first, base::Receiver<CloudRefineJob>& jobs_in) {
  std::deque<CloudRefineJob> kept;
  kept.push_back(std::move(first));
  while (auto next = jobs_in.try_recv()) {
    kept.push_back(std::move(*next));
    if (kept.size() > kRefineKept) kept.pop_front();
  }
  return kept;
}

// The refined line, or none when the refinement is of no use.
std::optional<RetranslatedLine> refine(const RefineRecord& record, const CloudRefineJob& job) {
  auto answer = record.cloud->generate(record.model, job.request, kRefineTokens);
  if (!answer || !answer->text) return std::nullopt;
  auto text = translate::gloss_or_keep(job.source, *answer->text);
  if (text == job.translation) return std::nullopt;
  if (record.pack.written_in_target != nullptr && !record.pack.written_in_target(text)) return std::nullopt;
  if (loses_something(record.pack, job.source, job.request, name_forms(job.names), text)) return std::nullopt;

  RetranslatedLine refined{.line = job.line};
  refined.line.numbers = translate::pack_numbers_check(record.pack, job.source, text);
  refined.line.negation_flipped = translate::negation_changed(record.pack, job.source, text);
  for (std::string& name : record.jobs->names_mentioned(job.names, text)) {
    refined.line.glossary.push_back(TermMention{.name = std::move(name)});
  }
  refined.line.target = std::move(text);
  refined.refine_seconds = std::chrono::duration<float>(record.clock->now() - job.made_at).count();
  return refined;
}

}  // namespace

ModelAnswer condensed_answer_check(const translate::LanguagePack& pack, std::string_view source,
                                   std::span<const translate::ChatMessage> request,
                                   std::span<const std::vector<std::string>> term_lists, ModelAnswer answer) {
  if (!answer) return answer;
  if (loses_something(pack, source, request, term_lists, *answer)) {
    return std::unexpected(std::string(kCondensedLossText));
  }
  return answer;
}

void retranslate_thread_body(RetranslationRecord record) {
  auto answer = record.stronger_model_call(record.request);
  record.stronger_model_call = nullptr;  // its client is not needed for the checks
  answer = condensed_answer_check(record.pack, record.source, record.request, record.term_lists, std::move(answer));
  const auto checked = record.jobs->check_answer(record.pack, record.line, answer, record.term_text);
  (void)deliver_checked(checked, record.line_id, *record.jobs, record.events);
}

void caption_retranslate_thread_body(CaptionRetranslationRecord record) {
  const auto answer = record.model(record.source, record.request);
  record.model = nullptr;
  const auto checked = record.jobs->check_condensed(record.line, answer);
  (void)deliver_checked(checked, record.line_id, *record.jobs, record.events);
}

void refine_thread_body(RefineRecord record) {
  while (auto first = record.jobs_in.recv()) {
    for (const auto& job : newest_jobs(std::move(*first), record.jobs_in)) {
      auto refined = refine(record, job);
      if (refined && !record.jobs->publish(*refined, record.events)) return;
    }
  }
}

}  // namespace tavro::engine
