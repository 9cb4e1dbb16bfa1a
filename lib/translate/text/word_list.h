// Word lists: whether a line is one of a list of phrases (the phrases a recognizer invents at the end of a
// video: thank-you and subscribe lines, caption credits), compared by letters and digits only.
//
//   word_list_match("Thank you for watching! Thank you for watching.", {"thank you for watching"}, false);
//   // true: a phrase said twice in a row still matches
//
// Pure function over UTF-8; any thread.
#pragma once

#include <span>
#include <string_view>

namespace tavro::translate {

// word_list_match: true when folded_alnum(text) is not empty and, for some entry in list order, equals the
// entry's fold repeated one or more times; an entry ending with "*" matches instead, in prefix mode only,
// a folded text that begins with the non-empty fold of the part before the star. Entries that fold to
// nothing never match.
bool word_list_match(std::string_view text, std::span<const std::string_view> phrases, bool prefix_mode);

}  // namespace tavro::translate
