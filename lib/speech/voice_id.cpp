/*
 * Splits voice ids at the system prefix and language tags at their first separator.
 */
#include "speech/voice_id.h"

#include "base/text.h"

namespace tavro::speech {

bool is_system_voice_id(std::string_view id) { return id.starts_with(kSystemVoicePrefix); }

std::optional<std::string_view> system_voice_name(std::string_view id) {
  if (!is_system_voice_id(id)) return std::nullopt;
  return id.substr(kSystemVoicePrefix.size());
}

std::string system_voice_id(std::string_view name) { return std::string(kSystemVoicePrefix) + std::string(name); }

// Without a separator find_first_of gives npos, which substr cuts to the tag's length, so "en"
// comes back whole.
std::string_view primary_subtag(std::string_view tag) { return tag.substr(0, tag.find_first_of("-_")); }

std::string voice_key(std::string_view tag) { return base::ascii_lower(primary_subtag(tag)); }

}  // namespace tavro::speech
