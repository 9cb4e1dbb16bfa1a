// Small text rules that several features apply: escaping for a page, blanking control characters and the
// separators of meeting materials and a file name's unsafe characters (the settings' comma lists are
// settings::comma_list, "settings/record.h").
// Each works character by character on UTF-8; bytes that are not valid UTF-8 are copied as they are.
//
//   std::string title = file_name_safe("Q3: plan/budget?");   // "Q3- plan-budget-"
#pragma once

#include <string>
#include <string_view>

namespace tavro::app::core {

// page_text_escape: `"` → "&quot;", `&` → "&amp;", `<` → "&lt;", `>` → "&gt;"; everything else, the
// apostrophe included, is copied. The result is safe only as element text or inside a double-quoted
// attribute value: never put it in a single-quoted or unquoted attribute, a script or a style.
std::string page_text_escape(std::string_view text);

// control_to_blank: every character below U+0020, U+007F and U+0080..U+009F becomes a blank (the caller
// trims).
std::string control_to_blank(std::string_view text);

// material_blanks: each of "|,;~()" and every white-space character (Unicode White_Space: the ideographic
// and no-break spaces too) becomes a blank.
std::string material_blanks(std::string_view text);

// file_name_safe: each character below U+0020, each of U+007F..U+009F and each of `"*/:<>?\|` becomes "-".
std::string file_name_safe(std::string_view text);

}  // namespace tavro::app::core
