// The session's terms: the short list of words the recognizers listen for, built from the session's
// context (the glossary text, the meeting material's terms, the terms read from the screen) whenever the
// application changed it.
//
//   if (auto words = session_glossary_load(store)) recognizer.set_terms(*words);   // none: nothing changed
//
// Names come first: the glossary text's names, its other terms, the material's names, its other terms, and
// the screen's names (the screen's other terms are too unsure to listen for). An entry marked as a word seen only
// at sentence starts (`exact_case`) gives nothing; each entry gives its source, then its target.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/context_store.h"

namespace tavro::engine {

// kSessionTermsKept: at most this many terms.
inline constexpr std::size_t kSessionTermsKept = 40;

// session_glossary_words: the terms of `texts`: the glossary text read as the user's glossary
// (translate::user_entries, which skips the lines it cannot read), then the groups above, each text trimmed
// of Unicode white space and kept when it holds a letter (an ASCII letter, or an alphabetic character above
// U+00A9) and is not in the list yet (compared exactly); the first kSessionTermsKept.
std::vector<std::string> session_glossary_words(const ContextTexts& texts);

// session_glossary_load: session_glossary_words of the store's content when it changed since the last load
// (the change mark is cleared); none otherwise.
std::optional<std::vector<std::string>> session_glossary_load(ContextStore& store);

}  // namespace tavro::engine
