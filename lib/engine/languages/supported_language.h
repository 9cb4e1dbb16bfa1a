// The languages the program accepts as a language choice (the languages a user understands, an extra language
// of a session): the five of the language packs and seventeen more, each named by its two-letter code.
//
//   std::optional<std::string_view> code = tavro::engine::supported_language_code("pt-BR");   // "pt"
//   if (!code) return;   // "fil", "", "x": not a supported language
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tavro::engine {

// kSupportedLanguages: the 22 codes, the five pack languages first, in the order they are tested.
inline constexpr std::array<std::string_view, 22> kSupportedLanguages = {"en", "ko", "ja", "zh", "es", "fr", "de", "it",
                                                                         "pt", "ru", "vi", "th", "id", "ms", "tl", "hi",
                                                                         "ar", "tr", "nl", "pl", "uk", "sv"};

// supported_language_code: the code of kSupportedLanguages equal to the tag's base (its part before the first
// "-" or "_", ASCII capitals made small: "SV" → "sv", "en_GB" → "en"); none for any other base, the empty and
// one-letter ones included. The view is of the constant table, never of `tag`.
std::optional<std::string_view> supported_language_code(std::string_view tag);

}  // namespace tavro::engine
