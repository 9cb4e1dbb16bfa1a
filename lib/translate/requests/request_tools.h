// Small tools of the translation requests: numbered answers of a subtitle batch, the token limit of a
// request that continues a draft, which answers are worth a retry, and copies of a request without the
// condensed-caption texts.
//
//   std::optional<std::vector<std::string>> parts = split_lines_exact("1. Hello\n2) Bye", 2);  // {"Hello", "Bye"}
//   std::int32_t limit = max_reply_tokens("Hi");                                              // 26
//
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "numguard/model.h"
#include "translate/model.h"
#include "translate/translation_error.h"

namespace tavro::translate {

// kCondensedRule: the system-turn rule of condensed captions (614 bytes); a request carries it after
// "\n\n".
inline constexpr std::string_view kCondensedRule =
    "Condensed captions are on, and this rule comes before the rule to translate every clause: the listener "
    "reads while the speaker talks fast. Write a short subtitle, not a full translation. Keep the main point "
    "and every fact: names, numbers, times, decisions, every negation, and every condition or hedge ('if', "
    "'unless', 'maybe', 'probably', 'might'), which changes what was promised. Leave out fillers, repetitions, "
    "false starts, asides and phrases such as 'to be clear' or 'honestly'. Use short, plain words and no more "
    "than two thirds of the length of a full translation. Never change the meaning or add anything.";

// kCondensedNote: the end of a condensed user turn (133 bytes).
inline constexpr std::string_view kCondensedNote =
    "(Condensed captions: a short subtitle, at most two thirds of a full translation, keeping every name, "
    "number, negation and condition.)";

// split_lines_exact: the texts of an answer of exactly `expected` numbered lines ("1. ..." or "1) ...",
// numbered from 1 in order; blank lines ignored, carriage returns before line feeds dropped, each trimmed);
// nullopt when the count differs or a line is not so numbered or has nothing after its mark.
std::optional<std::vector<std::string>> split_lines_exact(std::string_view answer, std::uint32_t expected);

// max_reply_tokens: 3 × (characters of the trimmed text) + 20, at most 300.
std::uint32_t max_reply_tokens(std::string_view text);

// numbers_worth_checking: `source` holds numbers (has_numbers, "translate/checks/pack_checks.h") and `report`
// holds an entry of a changed currency (AddedCurrency), which is worth asking the model again about.
bool numbers_worth_checking(std::string_view source, std::span<const numguard::NumberFinding> report);

// tone_is_polite: false exactly for the text "casual" (the empty text included, every other text is true).
bool tone_is_polite(std::string_view tone);

// is_timeout: a Request error whose text begins with "timeout" or contains "timed out".
bool is_timeout(const TranslationError& error);

// messages_copy: a copy of `messages` asking for a full translation: system turns without the first
// "\n\n" + kCondensedRule, user turns longer than 132 bytes that end with kCondensedNote without it and
// the white space before it; other turns unchanged.
std::vector<ChatMessage> messages_copy(std::span<const ChatMessage> messages);

// asks_condensed: some user turn is longer than 132 bytes and ends with kCondensedNote.
bool asks_condensed(std::span<const ChatMessage> messages);

}  // namespace tavro::translate
