// The one rule for every word the sharing servers show on a phone: the word as sent, trimmed and cut, or the
// server's own word when nothing is left.
//
//   text_or_default(texts.title, "Live captions", 120);   // "  Ankündigung  " -> "Ankündigung", " " -> "Live captions"
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavro::app::sharing {

// text_or_default: `text` without White_Space characters at either end (the Unicode property: U+3000
// ideographic space included), cut to its first `limit` characters (Unicode scalar values, never bytes, so no
// character is split); a copy of `fallback` when that leaves it empty. The cut text is not trimmed again. Bytes
// that are not UTF-8 become U+FFFD.
void text_or_default(std::string& text, std::string_view fallback, std::size_t limit);

}  // namespace tavro::app::sharing
