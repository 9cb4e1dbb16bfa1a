// The language tests that the one-microphone share and the other side's checks share: two tags name the same
// language when their base codes (asr::language_base: up to the first '-' or '_', ASCII capitals lowered) are
// equal, so en-US, EN_gb and en are one language.
//
//   if (language_matches(guess, "en", 0.8f)) { /* heard English, confidently */ }
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "asr/recognizer.h"

namespace tavro::engine {

// kLanguageSure: the probability from which a detected language counts.
inline constexpr float kLanguageSure = 0.8f;

// same_base_language: equal base codes.
bool same_base_language(std::string_view a, std::string_view b);

// language_matches: the guess is at least `minimum` likely and has the code's base language.
bool language_matches(const asr::LanguageGuess& guess, std::string_view code, float minimum);

// first_matching_language: detects the language of `samples` and returns the first candidate, in list order,
// the guess matches at `threshold`; none on an error, no guess, or no match.
std::optional<std::string> first_matching_language(asr::Recognizer& recognizer, std::span<const std::string> candidates,
                                                   float threshold, std::span<const float> samples);

}  // namespace tavro::engine
