// text_tail and caption_font_bytes: a long caption text cut to its end for the status record, and the pages'
// embedded variable font for the virtual camera's painter.
//
//   text_tail(line);           // at most 200 characters: "…" and the last 199 when longer
//   caption_font_bytes(app);   // the font's bytes, none when the program carries no such asset
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavro::app::core {

class App;

// kTextTailLimit: how many characters (Unicode scalar values) text_tail keeps.
inline constexpr std::size_t kTextTailLimit = 200;

// text_tail: `text` whole when it holds at most kTextTailLimit characters, else "…" followed by its last
// kTextTailLimit - 1 characters. Characters, not bytes: a character outside the BMP counts once. Invalid UTF-8
// is mended (U+FFFD) first, so the cut never splits a character.
std::string text_tail(std::string_view text);

// kCaptionFontAsset: the embedded asset caption_font_bytes hands out.
inline constexpr std::string_view kCaptionFontAsset = "fonts/PretendardVariable.woff2";

// caption_font_bytes: the bytes of kCaptionFontAsset among the App's embedded assets; none without it.
std::optional<std::string> caption_font_bytes(const App& app);

}  // namespace tavro::app::core
