/*
 * Reduces a tag to its base and returns the equal table entry, because the local `base` ends with
 * the call.
 */
#include "engine/languages/supported_language.h"

#include <string>

#include "asr/recognizer.h"

namespace tavro::engine {

std::optional<std::string_view> supported_language_code(std::string_view tag) {
  const std::string base = asr::language_base(tag);
  for (std::string_view code : kSupportedLanguages) {
    if (base == code) return code;
  }
  return std::nullopt;
}

}  // namespace tavro::engine
