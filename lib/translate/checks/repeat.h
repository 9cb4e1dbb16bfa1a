// Repeats: a model that copies its recent translations into the answer for a new line shows the viewer
// old text as if it were new. repeat_check tells whether a translation mostly repeats earlier texts, so
// that the line is asked again without its context.
//
//   std::vector<std::string> recent = {"The budget was approved yesterday."};
//   repeat_check("The budget was approved yesterday. Thanks.", recent);  // true
//
// Linear in the lengths of the texts (a suffix automaton per earlier text), so that long lines cost no
// more than their length. Pure function over UTF-8; any thread.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::translate {

// repeat_check: true when at least half of the letters and digits of `text` (case kept, at least five of
// them) lie in runs of five or more consecutive letters and digits that also occur in one of `earlier`
// (compared as letters and digits only). False for an empty `earlier`.
bool repeat_check(std::string_view text, std::span<const std::string> earlier);

// alnum_chars: the letters and digits of `text` in order, without case change.
std::vector<char32_t> alnum_chars(std::string_view text);

}  // namespace tavro::translate
