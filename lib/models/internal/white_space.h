// Unicode white space and controls inside a text (trimming its ends is base::trim_white_space).
#pragma once

#include <string_view>

namespace tavro::models::internal {

// holds_white_space_or_control: true when `text` has a White_Space code point, a C0 or C1 control, or DEL
// anywhere.
bool holds_white_space_or_control(std::string_view text);

}  // namespace tavro::models::internal
