// Unicode white space at the ends of a text.
#pragma once

#include <string_view>

namespace tavro::models::internal {

// trim_unicode: `text` without the code points of the White_Space property at either end (U+0020, U+00A0,
// U+3000, tabs, line ends, ...). Views `text`. Invalid UTF-8 is kept as it is.
std::string_view trim_unicode(std::string_view text);

// holds_white_space_or_control: true when `text` has a White_Space code point, a C0 or C1 control, or DEL
// anywhere.
bool holds_white_space_or_control(std::string_view text);

}  // namespace tavro::models::internal
