// Whether the local model's answer is a translation at all: answer_shape_ok refuses an empty answer, one in
// the wrong script, an echo of the source, an answer of several lines and one far longer than the source;
// is_refusal finds an answer that declines ("Sorry, I can't translate this.", "죄송하지만 잘 들리지 않아요")
// instead of translating.
//
//   answer_shape_ok("안녕하세요", "Hello.", written_in_latin);                            // true
//   is_refusal("en", "ko", "Can you hear me?", "죄송하지만 번역할 수 없습니다.");          // true
//
// Pure functions over UTF-8; any thread.
#pragma once

#include <span>
#include <string_view>

#include "translate/text/script.h"

namespace tavro::translate {

// answer_shape_ok: the trimmed answer is not empty, passes `script_test`, differs from the trimmed source,
// holds no line feed, and has at most 3 × (characters of the trimmed source) + 20 characters.
bool answer_shape_ok(std::string_view source, std::string_view answer, ScriptTest script_test);

// is_refusal: whether `answer` (in `target_language`) refuses to translate `source` (in `source_language`),
// by the refusal lists of the target language and English (two-letter codes; other codes have no lists):
// the answer must hold a refusal marker ("sorry", "죄송", "申し訳" ...); then it is a refusal when it speaks
// of translating ("translate", "번역할" ...) while the source does not, or else when it says it could not
// hear ("couldn't hear", "들리지 않" ...) while the source has no word about hearing. Curly apostrophes
// (U+2018, U+2019) count as "'" on both sides.
bool is_refusal(std::string_view source_language, std::string_view target_language, std::string_view source,
                std::string_view answer);

// contains_phrase: for a phrase of ASCII letters only, some occurrence in `text` without a letter just
// before or after it whose following text begins with none of `exclusions`; for any other phrase, a plain
// substring test (exclusions unused).
bool contains_phrase(std::string_view text, std::string_view phrase, std::span<const std::string_view> exclusions);

}  // namespace tavro::translate
