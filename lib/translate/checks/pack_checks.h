// The checks bound to a language pack: each forwards to its check with the pack's own functions and lists.
//
//   const LanguagePack pack = *pack_by_code("en-ko");
//   negation_changed(pack, "We are not shipping on Friday.", "금요일에 출시해요.");  // true: lost
//   pack_word_match(pack, "Thank you for watching!");                                // true
//   answer_usable(pack, "Good morning", "좋은 아침이에요.");                          // true
//
// Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "numguard/model.h"
#include "translate/packs/language_pack.h"

namespace tavro::translate {

// pack_numbers_check: numbers_check (the number guard) of `translation` against `source` with the pack's
// source and target readers.
numguard::NumberReport pack_numbers_check(const LanguagePack& pack, std::string_view source,
                                          std::string_view translation);

// pack_numbers_shown: numbers_shown (the number guard) with the same two readers.
std::vector<std::string> pack_numbers_shown(const LanguagePack& pack, std::string_view source,
                                            std::string_view translation);

// pack_word_match / pack_word_match_start: word_list_match of `text` against the pack's closing phrases,
// whole-text mode / start mode (where "subtitles by*" matches any text that begins so).
bool pack_word_match(const LanguagePack& pack, std::string_view text);
bool pack_word_match_start(const LanguagePack& pack, std::string_view text);

// negation_changed: true when `translation` lost a negation of `source` or added one, by the pack's pair
// check or else its two counters: never for equal folded texts; an explicit negation against neither an
// explicit nor an implied one on the other side is a change; every other case is bare_no_check's.
bool negation_changed(const LanguagePack& pack, std::string_view source, std::string_view translation);

// answer_usable: answer_shape_ok with the pack's script test, and no refusal (is_refusal).
bool answer_usable(const LanguagePack& pack, std::string_view source, std::string_view answer);

// contains_any: the lower-cased `text` contains one of the pack's topic-shift phrases.
bool contains_any(const LanguagePack& pack, std::string_view text);

// has_numbers: whether `text` holds a number or a code that one of the five languages' source readers of
// the number guard reads.
bool has_numbers(std::string_view text);

}  // namespace tavro::translate
