// The text side of translating or polishing a selection: preparing the captured or typed text, telling its
// script, cutting it into lines and sentences and joining the translations back, the result and its JSON.
//
//   std::string text = selection_text_prepare(captured);               // trimmed, at most 4000 characters
//   bool korean = script_matches("ko", text);                          // Hangul letters anywhere
//   for (auto& line : selection_lines(text)) for (auto& s : selection_sentences(line)) translate(s);
//
// Pure functions over UTF-8; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tavro::app::assist::selection {

// kSelectionMaxChars: the characters (Unicode scalar values) of a selection that are kept.
inline constexpr std::size_t kSelectionMaxChars = 4000;

// SelectionResult: the translated or polished text, its check keys ("numbers", "negation", "untranslated")
// and the language code of `text`.
struct SelectionResult {
  std::string text;
  std::vector<std::string> check;
  std::string language;

  friend bool operator==(const SelectionResult&, const SelectionResult&) = default;
};

// selection_text_prepare: white space (the Unicode property) trimmed at both ends, the first
// kSelectionMaxChars characters kept, trailing white space trimmed again.
std::string selection_text_prepare(std::string_view text);

// script_matches: whether `text` is written in the script of `code`: "ko" any Hangul letter; "ja" any
// kana letter; "zh" a CJK ideograph and no kana or Hangul letter; any other code the Latin rule: a letter, and
// every non-ASCII letter within U+00C0..U+024F.
bool script_matches(std::string_view code, std::string_view text);

// selection_lines: the lines of `text` cut at line feeds, a carriage return before one dropped; the last line
// counts without a line feed too.
std::vector<std::string_view> selection_lines(std::string_view text);

// selection_sentences: `line` cut after ".", "!" or "?" followed by white space, and always after "。", "！" or
// "？"; each sentence trimmed, the empty ones dropped.
std::vector<std::string_view> selection_sentences(std::string_view line);

// selection_join: the translated sentences of each line joined with one blank (nothing for the target "ja" or
// "zh"), the lines with line feeds, the whole trimmed.
std::string selection_join(const std::vector<std::vector<std::string>>& lines, std::string_view target);

// selection_preview_result: the fixed answer of preview mode (no model is touched).
SelectionResult selection_preview_result(bool polish, std::string_view text);

// selection_result_payload: {"text", "language", "check"}.
nlohmann::json selection_result_payload(const SelectionResult& result);

}  // namespace tavro::app::assist::selection
