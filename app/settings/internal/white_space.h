// White space in the sense of Unicode (White_Space: blanks, tabs, line breaks, U+00A0, U+3000 ...), for
// tidying texts the user typed.
#pragma once

#include <string_view>
#include <vector>

namespace tavro::app::settings::internal {

// trim_white_space: `text` without white space at either end; views `text`.
std::string_view trim_white_space(std::string_view text);

// split_white_space: the runs of `text` between white space, in order, none empty; views `text`.
std::vector<std::string_view> split_white_space(std::string_view text);

}  // namespace tavro::app::settings::internal
