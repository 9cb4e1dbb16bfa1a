// Polish: a text the user wrote in English or Korean, rewritten for work by the model. These functions
// decide the text's language, give the system prompt with the user's tone, and compare the polished text
// with the written one so that the page can warn about changed numbers or negations. The request itself
// (the prompt as the system turn, the text as the user turn, 300 tokens, adapter off) is the caller's.
//
//   std::optional<std::string_view> code = polish_language("Thanks, see you at 3");  // "en"
//   std::optional<std::string> prompt = polish_prompt(*code, Tone::Polite);
//   PolishCheck check = polish_check(*code, written, polished);
//   if (check.numbers_changed || check.negation_differs) warn();
//
// Pure functions over UTF-8; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "translate/tone.h"

namespace tavro::translate {

// kPolishPromptEn (449 bytes) and kPolishPromptKo (435 bytes): the system prompts of polishing.
inline constexpr std::string_view kPolishPromptEn =
    "You help a professional whose first language is not English polish what they wrote in English for work: "
    "an email, a chat message or a document. Rewrite it so it reads natural, clear and polite, as a fluent "
    "American colleague would write it. Keep the meaning, every fact, number, date, name, negation and "
    "condition exactly, and keep its lines, lists and links as they are. Add nothing and do not answer it "
    "yourself. Output only the rewritten English.";
inline constexpr std::string_view kPolishPromptKo =
    "You help a professional polish what they wrote in Korean for work: an email, a chat message or a document. "
    "Rewrite it in natural, clear Korean as a native speaker would write it at work, keeping the level of "
    "politeness it uses. Keep the meaning, every fact, number, date, name, negation and condition exactly, and "
    "keep its lines, lists and links as they are. Add nothing and do not answer it yourself. Output only the "
    "rewritten Korean.";

// PolishCheck: what changed between the written and the polished text.
struct PolishCheck {
  bool numbers_changed = false;
  bool negation_differs = false;

  friend bool operator==(const PolishCheck&, const PolishCheck&) = default;
};

// letters_of: the characters of `text` that are ASCII letters or Alphabetic characters above U+00A9, in
// order.
std::vector<char32_t> letters_of(std::string_view text);

// polish_language: "ko" when every letter is Hangul or Latin and one is Hangul; "en" when every letter is
// Latin (ASCII, U+00C0..U+024F); nullopt without letters or with a letter of another script.
std::optional<std::string_view> polish_language(std::string_view text);

// polish_prompt: the prompt of "en" or "ko", followed by "\n\n" and the tone's rule unless `tone` is None;
// nullopt for any other code.
std::optional<std::string> polish_prompt(std::string_view code, Tone tone);

// space_times: `text` with a blank written after an ASCII digit that is directly followed by "am", "pm",
// "a.m." or "p.m." (any case) when no letter follows that form ("3pm" -> "3 pm"; "3pmx" unchanged).
std::string space_times(std::string_view text);

// polish_check: both texts through space_times; numbers_changed when either text holds a number the other
// lacks (Korean readers for "ko", English ones otherwise); negation_differs when the written text negates
// outright and the polished one has neither explicit nor implied negations, or the written one has no
// explicit negation, the polished one has one and the written one has no implied one.
PolishCheck polish_check(std::string_view code, std::string_view written, std::string_view polished);

}  // namespace tavro::translate
