#include "engine/shared_mic/language_match.h"

namespace tavro::engine {

bool same_base_language(std::string_view a, std::string_view b) {
  return asr::language_base(a) == asr::language_base(b);
}

bool language_matches(const asr::LanguageGuess& guess, std::string_view code, float minimum) {
  return !guess.code.empty() && guess.probability >= minimum && same_base_language(guess.code, code);
}

std::optional<std::string> first_matching_language(asr::Recognizer& recognizer, std::span<const std::string> candidates,
                                                   float threshold, std::span<const float> samples) {
  auto guess = recognizer.detect_language(samples);
  if (!guess || !*guess) return std::nullopt;
  for (const std::string& candidate : candidates) {
    if (language_matches(**guess, candidate, threshold)) return candidate;
  }
  return std::nullopt;
}

}  // namespace tavro::engine
