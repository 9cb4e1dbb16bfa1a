/*
 * Runs the two background jobs that replace a translation already on screen. The one-shot body
 * makes a single model call, filters the answer and hands it on for checking and delivery. The
 * refinement body loops on a channel, cuts each backlog down to a short batch and takes every kept
 * job through a chain of early exits before publishing. Both use loses_something to reject
 * condensed answers that dropped a detail.
 */
#include "engine/rework/retranslation_thread.h"

#include <chrono>
#include <deque>

#include "base/clock.h"
#include "engine/lines/term_mentions.h"
#include "translate/checks/answer_issues.h"
#include "translate/checks/gloss.h"
#include "translate/checks/pack_checks.h"
#include "translate/requests/request_tools.h"

namespace tavro::engine {
namespace {

bool loses_something(const translate::LanguagePack& pack, std::string_view source,
                     std::span<const translate::ChatMessage> request, std::span<const std::vector<std::string>> names,
                     std::string_view answer) {
  // A plain request returns false before any issue is looked for, so its answer may drop a number
  // and still pass here.
  return translate::asks_condensed(request) && !translate::translation_issues(pack, source, answer, names).empty();
}

// The newest two of the jobs queued now, the first of which has just arrived; older ones are dropped unworked.
std::deque<RefineRequest> newest_jobs(RefineRequest first, base::Receiver<RefineRequest>& jobs_in) {
  std::deque<RefineRequest> kept;
  kept.push_back(std::move(first));
  while (auto next = jobs_in.try_recv()) {
    kept.push_back(std::move(*next));
    // Trimming inside the loop keeps the deque at three entries at most, however long the queue
    // has grown.
    if (kept.size() > kRefineKept) kept.pop_front();
  }
  return kept;
}

// The refined line, or none when the refinement is of no use.
std::optional<RetranslatedLine> refine(const RefineRecord& record, const RefineRequest& job) {
  const Event::Line& shown = job.line;
  auto answer = record.cloud->generate(record.model, job.messages, kRefineTokens);
  if (!answer || !answer->text) return std::nullopt;
  auto text = translate::gloss_or_keep(shown.source, *answer->text);
  if (text == shown.target) return std::nullopt;
  if (record.pack.written_in_target != nullptr && !record.pack.written_in_target(text)) return std::nullopt;
  if (loses_something(record.pack, shown.source, job.messages, {}, text)) return std::nullopt;

  RetranslatedLine refined{.line = shown};
  refined.line.numbers = translate::pack_numbers_check(record.pack, shown.source, text);
  refined.line.negation_flipped = translate::negation_changed(record.pack, shown.source, text);
  // Filters the mentions already on the shown line instead of looking terms up again, so refining
  // can shorten this list but not add to it.
  refined.line.glossary = match_ignoring_spaces(shown.glossary, text);
  refined.line.error.reset();
  refined.line.untranslated = false;
  refined.line.via = LineVia::Refined;
  refined.line.target = std::move(text);
  // Counted from the request, so the time spent waiting in the queue is part of it.
  refined.refine_seconds = base::seconds_f32(record.clock->now() - job.requested_at);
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

void refine_thread_body(RefineRecord record) {
  while (auto first = record.jobs_in.recv()) {
    // The batch is fixed once newest_jobs returns; jobs that arrive while it is worked on wait for
    // the next recv.
    for (const auto& job : newest_jobs(std::move(*first), record.jobs_in)) {
      auto refined = refine(record, job);
      if (refined && !record.jobs->publish(*refined, record.events)) return;
    }
  }
}

}  // namespace tavro::engine
