// The other paths of a Translator ("translate/translator.h"): the draft of a line still being spoken, the
// final translation that continues the draft the viewer already saw (the prefix path), a final translation
// made in advance and kept for the line's final request, and the subtitle lines of one utterance in one
// cloud request.
//
//   auto draft = translate_draft_chat(translator, partial, last_draft, [&] { return line_finished(); });
//   if (draft) show_draft(draft->translation);          // no check, no history entry
//   translate_draft_line(translator, line, last_draft); // in advance; the final request then finds it
//   auto final_line = translate_request_checked(translator, line, last_draft);
//   if (auto batch = translate_final_line(translator, subtitle_lines)) show(*batch);
//   else for (const std::string& one : subtitle_lines) translate_request_run(translator, one, {});
//
// One thread at a time per Translator, as for its plain path.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "translate/model.h"
#include "translate/text/draft_text.h"
#include "translate/translator.h"

namespace tavro::translate {

// kBatchNote: the end of the user turn of a subtitle batch (160 bytes).
inline constexpr std::string_view kBatchNote =
    "(The utterance is several subtitle lines, numbered. Translate each line on its own and answer with the "
    "same numbers, one line each, in order, and nothing else.)";

// kDraftTokens: the token limit of a draft; kBatchLineTokens that of each line of a subtitle batch.
inline constexpr std::int32_t kDraftTokens = 120;
inline constexpr std::int32_t kBatchLineTokens = 300;

using DraftResult = std::expected<DraftTranslation, TranslationError>;

// number_lines: per line, the number offset + position + 1, ". " and the line without Unicode white space at
// either end.
std::vector<std::string> number_lines(std::span<const std::string> lines, std::uint32_t offset);

// draft_prefix: draft_context_lines of `draft` for `line` with the pack's clip rule.
std::string draft_prefix(const Translator& translator, const DraftTranslation& draft, std::string_view line);

// translate_draft_chat: the draft of `line`: its two turns (with the previous lines), and the draft prefix
// of `draft_context` as the start of the answer when prefix_context is on and the prefix is not empty,
// through draft_chat on the device with kDraftTokens; the answer joined to the prefix and through the remark
// and gloss passes. Changes nothing in the Translator. Fails with draft_chat's error ("draft gave way to a
// caption" when `should_stop` or a waiting caption ended it).
[[nodiscard]] DraftResult translate_draft_chat(Translator& translator, std::string_view line,
                                               const DraftTranslation& draft_context, const StopTest& should_stop);

// translate_request_checked: the final translation of `line` continuing the shown draft: the plain path
// (translate_request_run) without a prefix or with prefix_context off; else the line prepared, a prefetched
// translation for this prefix, or the turns with the prefix as the answer's start through chat on the
// device with max_reply_tokens(line). A usable answer that keeps the negation and changes no currency is
// finished, condensed_retry and repeat_retry_and_store; any other goes the plain path without the prefix.
// Fails with the device request's error.
[[nodiscard]] LineResult translate_request_checked(Translator& translator, std::string_view line,
                                                   const DraftTranslation& draft_context);

// translate_draft_line: translates `line` in advance (translate_request_checked with a draft context, else
// translate_request_run), then puts the history, recent_target and messages back as they were, and keeps
// the result in `prefetched` under the keys the line's final request will have. False on an error
// (dropped; nothing kept).
bool translate_draft_line(Translator& translator, std::string_view line,
                          const std::optional<DraftTranslation>& draft_context);

// translate_final_line: the subtitle lines of one utterance, numbered, in one cloud request (token-source
// translators only, 300 tokens per line) with kBatchNote; one LineTranslation per line. nullopt, with
// nothing changed, when there are no lines, the route table forbids the pair, there is no such cloud
// translator, the cloud fails, the answer has another number of lines, or one line is in the wrong script,
// repeats recent text or (condensed) has an issue. On success the lines enter the history.
std::optional<std::vector<LineTranslation>> translate_final_line(Translator& translator,
                                                                 std::span<const std::string> lines);

}  // namespace tavro::translate
