// The shown pass: the places of a translation that show a number of the source correctly, as the
// translation writes them — the number alone, or with the unit word after it when the number alone does not
// match (the caption line lists them beside the findings of the check).
//
//   numbers_shown("It is 2 million.", "It is 2 million, not 3.", kEnglishSourceReader, kEnglishTargetReader);
//   // {"2 million"}: the 2 alone does not read as 2000000, the 3 is no source number
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "numguard/model.h"

namespace tavro::numguard {

// numbers_shown: the shown texts of `translation`, in translation order and without repeats. A number of
// the translation (a digit run with its separators and Korean or Chinese scale characters) is shown when
// it, or it with the next one or two words, reads (with `target_reader`) as the value or an alternative of a
// source number that numbers_check did not flag, or when the number alone is an unflagged source code (its
// leading "v" run aside). Never fails; a translation without digits gives an empty list.
std::vector<std::string> numbers_shown(std::string_view source, std::string_view translation,
                                       const SourceNumberReader& source_reader,
                                       const TargetNumberReader& target_reader);

}  // namespace tavro::numguard
