// The turns of a line translation: the system turn (the pack's system prompt with the glossary terms) and
// the user turn (the previous sentences and the sentence to translate), and the wrong-language retry text.
//
//   std::vector<ChatMessage> request = {
//       {system_message(pack, glossary_join(hints.lines)), ChatRole::System},
//       {user_message(pack, "We met on Monday.", "Let's review the budget."), ChatRole::User}};
//   // system: "...\n\nNames and terms: budget (예산)"
//   // user:   "Previous sentences (context only, do not translate): We met on Monday.\n\n"
//   //         "Sentence to translate: Let's review the budget."
//
// Outside text (glossary terms, earlier caption lines, the line itself) stays inside its labelled section:
// chat-template control sequences are taken out of all of it, and the terms and the context are kept on
// their one line, lose anything that reads as a section label, and are held to their budgets. Ordinary text
// passes unchanged. Pure functions; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "translate/packs/language_pack.h"

namespace tavro::translate {

// kContextBudget: the most characters of earlier lines a user turn carries (its end is kept: the lines
// nearest to the sentence).
inline constexpr std::size_t kContextBudget = 1500;

// system_message: the pack's system prompt alone when the trimmed `terms` are empty (or nothing is left of
// them once section_text has run), else the prompt, "\n\n", the terms label, ": " and the terms, cut to the
// glossary's hint budget (kHintBudget units, "translate/glossary/glossary_entry.h") at the last whole ", " item.
std::string system_message(const LanguagePack& pack, std::string_view terms);

// user_message: "{context label}: {context}\n\n{sentence label}: {text}", or "{sentence label}: {text}"
// when `context` is empty (or nothing is left of it). The context goes through section_text and keeps its
// last kContextBudget characters; the text only loses chat-template control sequences (its line feeds
// stay: a subtitle batch sends numbered lines).
std::string user_message(const LanguagePack& pack, std::string_view context, std::string_view text);

// wrong_language_retry: `text`, "\n\n" and the pack's retry note.
std::string wrong_language_retry(const LanguagePack& pack, std::string_view text);

// strip_turn_markers: `text` without chat-template control sequences: "<|...|>" tokens (up to 64 bytes,
// no white space inside), <start_of_turn>, <end_of_turn>, <bos>, <eos>, <s>, </s>, [INST], [/INST],
// <<SYS>>, <</SYS>>. A marker that removing another one would put together is removed too.
std::string strip_turn_markers(std::string_view text);

// section_text: what a one-line prompt section may carry of an outside text: strip_turn_markers, every
// line break (line feed, carriage return, U+0085, U+2028, U+2029, vertical tab, form feed) written as one
// space, and the labels of the user turn and of the system prompt followed by ":" ("Sentence to
// translate:", "Previous sentences (context only, do not translate):", "Names and terms:", "Rules:")
// removed.
std::string section_text(std::string_view text);

}  // namespace tavro::translate
