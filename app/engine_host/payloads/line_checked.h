// The `checked` member of a "line" payload: the places of the translation that show a number of the source
// correctly, by the number guard's shown pass with the readers of the line's built-in language pack.
//
//   line_checked({"ko", "en"}, "3시에 만나요.", "See you at 3.", false, false);   // {"3"}
//
// Pure; reads only the constant pack table; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/event.h"

namespace tavro::app::engine_host {

// line_checked: empty when the line is untranslated or has an error, when its two codes are equal, or when
// they are not the two-letter codes of one of the fourteen built-in pairs (a longer code, or a pair among ja,
// zh and es); otherwise pack_numbers_shown of that pair's pack for `source` and `target`, in its order.
std::vector<std::string> line_checked(const engine::Lang& pair, std::string_view source, std::string_view target,
                                      bool untranslated, bool has_error);

}  // namespace tavro::app::engine_host
