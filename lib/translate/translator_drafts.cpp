/*
 * Builds translations on top of the plain per-line path: drafts, finals that continue a draft,
 * results made ahead of time, and batches. A draft is one device request that writes nothing to
 * the Translator. The checked final path prepares the line, tries the prefetched slot, then asks
 * the device with the draft's prefix as the start of the answer, and turns to the plain path when
 * that answer fails a test. The advance path runs a final path, rolls the Translator back and
 * fills the slot. The batch path uses the cloud alone and commits its lines after all of them have
 * passed.
 */
#include "translate/translator_drafts.h"

#include <limits>
#include <utility>

#include "base/text.h"
#include "base/unicode.h"
#include "translate/checks/gloss.h"
#include "translate/checks/pack_checks.h"
#include "translate/checks/repeat.h"
#include "translate/requests/model_chat.h"
#include "translate/requests/request_tools.h"

namespace tavro::translate {
namespace {

// plain_path_rest: the end of the plain path for the line already prepared.
[[nodiscard]] LineResult plain_path_rest(Translator& translator, std::string_view line) {
  // A copy, so the list being sent stays the same while the call works on the translator it came
  // from.
  const std::vector<ChatMessage> messages = translator.messages;
  LineResult first = request_with_fallback(translator, messages, line, {});
  if (!first) return first;
  return repeat_retry_and_store(translator, line, condensed_retry(translator, line, *first));
}

std::int32_t batch_budget(std::size_t lines) {
  // Multiplied in 64 bits and then capped: 3 lines give 900, while from 7,158,279 lines on the
  // product exceeds the int32 maximum and that maximum is returned.
  const std::uint64_t budget = static_cast<std::uint64_t>(kBatchLineTokens) * lines;
  const auto most = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  return static_cast<std::int32_t>(budget > most ? most : budget);
}

}  // namespace

std::vector<std::string> number_lines(std::span<const std::string> lines, std::uint32_t offset) {
  std::vector<std::string> numbered;
  numbered.reserve(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The offset is widened before the sum, so a number past the 32-bit range does not wrap to 0.
    // With offset 4 the first line gets 4 + 0 + 1 = 5.
    numbered.push_back(std::to_string(static_cast<std::uint64_t>(offset) + i + 1) + ". " +
                       std::string(base::trim_white_space(lines[i])));
  }
  return numbered;
}

std::string draft_prefix(const Translator& translator, const DraftTranslation& draft, std::string_view line) {
  return draft_context_lines(draft, line, translator.pack.clip_by_characters, translator.pack.clip_hold_back);
}

DraftResult translate_draft_chat(Translator& translator, std::string_view line, const DraftTranslation& draft_context,
                                 const StopTest& should_stop) {
  const std::string context = history_context(translator);
  const std::string prefix = translator.prefix_context ? draft_prefix(translator, draft_context, line) : std::string();
  std::vector<ChatMessage> list = translation_messages_build(translator, context, line);
  // The prefix goes last, as the beginning of the assistant's own turn. The reply may then hold
  // just the continuation, which is why it is joined to the prefix below.
  if (!prefix.empty()) list.push_back({prefix, ChatRole::Assistant});
  ChatResult answer = draft_chat(translator.backend().engine, list, kDraftTokens, should_stop);
  if (!answer) return std::unexpected(answer.error());
  const std::string full = keep_prefix_or_mark(prefix, answer->text, translator.pack.clip_by_characters);
  return DraftTranslation{std::string(line), remark_then_gloss(line, full)};
}

LineResult translate_request_checked(Translator& translator, std::string_view line,
                                     const DraftTranslation& draft_context) {
  const std::string prefix = draft_prefix(translator, draft_context, line);
  if (prefix.empty() || !translator.prefix_context) return translate_request_run(translator, line, {});
  // Has to come before the prefetch lookup and the copy of messages, which both work from the line
  // as prepared in the translator.
  prepare_line(translator, line);
  if (std::optional<LineTranslation> hit = prefetch_take(translator, prefix)) {
    // The advance run rolled its history entry back, so the line is stored here, when it becomes
    // final.
    store_translation(translator, *hit);
    return std::move(*hit);
  }
  // Copied so that translator.messages stays without the prefix turn: plain_path_rest sends that
  // list if this answer is turned down.
  std::vector<ChatMessage> list = translator.messages;
  list.push_back({prefix, ChatRole::Assistant});
  ChatResult answer = chat(translator.backend().engine, list, static_cast<std::int32_t>(max_reply_tokens(line)));
  // A device error ends the call. The plain path below is for answers that arrived but did not
  // pass.
  if (!answer) return std::unexpected(answer.error());
  const LanguagePack& pack = translator.pack;
  const std::string full = keep_prefix_or_mark(prefix, answer->text, pack.clip_by_characters);
  if (answer_usable(pack, line, full) && !negation_changed(pack, line, full)) {
    LineTranslation result = translation_finish(pack, line, full);
    // A result whose numbers are worth checking is not returned from here; control falls through
    // and the line is asked again without the prefix.
    if (!numbers_worth_checking(line, result.numbers)) {
      return repeat_retry_and_store(translator, line, condensed_retry(translator, line, result));
    }
  }
  return plain_path_rest(translator, line);
}

bool translate_draft_line(Translator& translator, std::string_view line,
                          const std::optional<DraftTranslation>& draft_context) {
  // Cleared first, so the run below cannot pick up an older result and a failed run leaves the
  // slot empty.
  translator.prefetched.reset();
  const std::string prefix =
      draft_context && translator.prefix_context ? draft_prefix(translator, *draft_context, line) : std::string();
  const std::string context = history_context(translator);
  // The keys are taken before the run changes the history. The final request starts from the
  // restored state, so it can arrive at the same ones.
  std::vector<ChatMessage> key_messages = messages_for_line(translator, context, line);
  TranslatorHistory saved_history = translator.history;
  std::vector<std::string> saved_recent = translator.recent_target;
  std::vector<ChatMessage> saved_messages = translator.messages;
  std::vector<std::string> key_recent = recent_target_texts(translator);

  LineResult result = draft_context ? translate_request_checked(translator, line, *draft_context)
                                    : translate_request_run(translator, line, {});
  // The rollback comes before the error test, so a failed run is undone too. The messages the run
  // left behind go into the slot.
  std::vector<ChatMessage> after = std::exchange(translator.messages, std::move(saved_messages));
  translator.history = std::move(saved_history);
  translator.recent_target = std::move(saved_recent);
  if (!result) return false;
  translator.prefetched =
      PrefetchedLine{std::move(key_messages), std::move(key_recent), prefix, std::move(after), std::move(*result)};
  return true;
}

std::optional<std::vector<LineTranslation>> translate_final_line(Translator& translator,
                                                                 std::span<const std::string> lines) {
  if (lines.empty()) return std::nullopt;
  EngineBackend& backend = translator.backend();
  // Without a route table no pair is held back.
  if (backend.cloud && backend.routes && !boost_route_allows(*backend.routes, translator.pack.id)) return std::nullopt;
  if (!backend.cloud || !backend.cloud->through_token_source()) return std::nullopt;

  const std::string context = history_context(translator);
  std::string numbered;
  for (const std::string& one : number_lines(lines, 0)) {
    if (!numbered.empty()) numbered += '\n';
    numbered += one;
  }
  std::vector<ChatMessage> list = translation_messages_build(translator, context, numbered);
  // The note extends the last turn, after the numbered lines, instead of being a turn of its own.
  list.back().text += "\n\n" + std::string(kBatchNote);
  CloudResult answer = cloud_translate(*backend.cloud, list, batch_budget(lines.size()));
  if (!answer) return std::nullopt;
  // Recorded as soon as the cloud replies, whether or not the text passes the checks below.
  backend.failures.store(0);
  backend.last_route.store(kRouteCloud);

  std::optional<std::vector<std::string>> parts = split_lines_exact(*answer, static_cast<std::uint32_t>(lines.size()));
  if (!parts) return std::nullopt;
  // Read once, before the batch enters the history, so a part is compared with earlier lines and
  // not with its neighbours in the batch.
  const std::vector<std::string> recent = recent_target_texts(translator);
  const LanguagePack& pack = translator.pack;
  std::vector<LineTranslation> results;
  // Results are gathered before anything is committed: one bad line returns with history,
  // recent_target and messages untouched.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& part = (*parts)[i];
    if (pack.written_in_target != nullptr && !pack.written_in_target(part)) return std::nullopt;
    if (repeat_check(part, recent)) return std::nullopt;
    if (translator.condensed && !has_no_issues(translator, lines[i], part)) return std::nullopt;
    results.push_back(translation_finish(pack, lines[i], part));
  }
  TranslatorHistory& history = translator.history;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The three queues are popped and pushed together, so that one index means the same line in
    // each of them.
    if (history.size() >= kHistoryLines) {
      history.sources.pop_front();
      history.translations.pop_front();
      history.languages.pop_front();
    }
    history.sources.push_back(lines[i]);
    history.translations.push_back(results[i].text);
    history.languages.emplace_back(pack.source);
  }
  translator.recent_target = recent;
  translator.messages = std::move(list);
  return results;
}

}  // namespace tavro::translate
