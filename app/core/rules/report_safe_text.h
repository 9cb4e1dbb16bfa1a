// report_safe_text: whether a text may stand in a crash or problem report as it is: 1 to 32 bytes, each an
// ASCII letter or digit or one of " ._:()+-". Anything else (a path, an address, a name in another script)
// is left out of the report.
#pragma once

#include <string_view>

namespace tavro::app::core {

bool report_safe_text(std::string_view text);

}  // namespace tavro::app::core
