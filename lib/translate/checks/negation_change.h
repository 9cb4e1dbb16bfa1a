// Negation check: a translation that drops a negation or adds one reverses what the speaker said. The counts
// come from "translate/text/negation/negation.h".
//
//   bool changed = negation_changed("en", "ko", "We are not shipping on Friday.", "금요일에 출시해요.");
//   // true: the Korean lost the negation
//
// Pure functions over UTF-8 with no state and no failure; any thread may call them at the same time.
#pragma once

#include <string_view>

namespace tavro::translate {

// bare_no_check: true when a Chinese or Japanese source that answers yes (对, 是的, はい ...) is translated
// into English that opens with a bare "No", "Nah" or "Nope" ("No problem" is no answer). False for every
// other pair of languages.
bool bare_no_check(std::string_view source_code, std::string_view target_code, std::string_view source,
                   std::string_view translation);

// negation_changed: true when `translation` (in `target_code`) lost a negation of `source` (in
// `source_code`) or added one. Equal texts (by folded_alnum) never changed. The counts come from the pair
// check for en-ko and ko-en and from the two languages' counters otherwise (a code without a counter counts
// nothing); one side with explicit negations against the other with neither explicit nor implied ones is a
// change, every other combination is decided by bare_no_check.
bool negation_changed(std::string_view source_code, std::string_view target_code, std::string_view source,
                      std::string_view translation);

}  // namespace tavro::translate
