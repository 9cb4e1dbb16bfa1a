// The fonts both sharing servers hand to phones: the program's own page fonts (the web map's "fonts/" files),
// byte for byte, under the same names. A fixed table: a name is looked up, never turned into a path.
//
//   if (std::optional<std::string_view> font = font_file("NunitoVariable-latin.woff2")) reply.body = *font;
//   net::HttpReply reply = font_answer(font_file(name));   // 200 font/woff2, or the 404 of an unknown route
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "net/reply.h"

namespace tavro::app::sharing {

// kFontNames: the served names, as the sheets name them.
inline constexpr std::string_view kFontNames[] = {
    "PretendardVariable.woff2",
    "NunitoVariable-latin.woff2",
    "NunitoVariable-latin-ext.woff2",
    "AtkinsonHyperlegible-Regular-latin.woff2",
    "AtkinsonHyperlegible-Regular-latin-ext.woff2",
    "AtkinsonHyperlegible-Bold-latin.woff2",
    "AtkinsonHyperlegible-Bold-latin-ext.woff2",
    "OpenDyslexic-Regular.woff2",
    "OpenDyslexic-Bold.woff2",
};

// font_file: the bytes of the font named exactly `name` (same case, no path pieces), or none. The fonts are
// read from the web map once, on the first call, and held read-only for the program's life; any thread.
std::optional<std::string_view> font_file(std::string_view name);

// font_answer: "200 OK", kFontType and a copy of `bytes` (an empty font is still a font); without bytes
// "404 Not Found" "Not found", as an unknown route.
net::HttpReply font_answer(std::optional<std::string_view> bytes);

}  // namespace tavro::app::sharing
