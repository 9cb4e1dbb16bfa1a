// Model remarks: what a model adds to a translation beyond the translation itself: a trailing explanation
// after a dash or a line break, a note in parentheses about tone, wording or the translation, an
// alternative in parentheses that begins with "or", parentheses of dots and dashes only, and continuation
// notes such as "(continued)". strip_remarks takes them out; every draft goes through it before the gloss
// pass.
//
//   strip_remarks("Let's postpone the meeting", "회의를 연기합시다 — (more natural and polite tone)");
//   // "회의를 연기합시다"
//
// Pure functions over UTF-8; any thread.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tavro::translate {

// strip_remarks: `translation` cut before the first " - ", " – ", " — " or line feed after which the rest is
// a remark (is_meta_remark), then without the parenthesised remarks (a meta remark, an "or"/또는/または
// alternative the source does not back, dots and dashes only, one to four words holding a continuation word
// the source does not hold), each with the white space before it; trimmed. The translation unchanged when
// that leaves nothing.
std::string strip_remarks(std::string_view source, std::string_view translation);

// is_meta_remark: whether `fragment` is mostly English words (at least three, and at least three times as
// many as words with other letters) and either uses two different style words (tone, style, polite, formal,
// wording ...) that `source_words` (lower_words of the source) lack, or a word about the translation
// (translation, sentence, speaker, context, incomplete ...) that the source lacks or the source is empty.
bool is_meta_remark(std::string_view fragment, std::span<const std::string> source_words);

}  // namespace tavro::translate
