// Voice ids and language tags.
//
// A voice id is a built-in voice's id ("af_heart", "kf_sohee") or "system:" followed by a system voice's
// display name; the prefix matches exactly (seven bytes, case-sensitive). A language tag is passed as the
// caller wrote it ("en", "zh-Hans-CN", "ES_mx"); its primary subtag is what comes before its first "-" or "_".
//
//   is_system_voice_id("system:Microsoft Heami")  // true; "System:..." is a built-in id
//   voice_key("ES_mx")                            // "es": the key of VoiceConfig::voices
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavro::speech {

inline constexpr std::string_view kSystemVoicePrefix = "system:";

// is_system_voice_id: the id starts with exactly "system:".
bool is_system_voice_id(std::string_view id);
// system_voice_name: the display name after "system:"; nullopt for a built-in id.
std::optional<std::string_view> system_voice_name(std::string_view id);
// system_voice_id: "system:" + name.
std::string system_voice_id(std::string_view name);
// primary_subtag: the tag up to its first "-" or "_" (the whole tag without one).
std::string_view primary_subtag(std::string_view tag);
// voice_key: the primary subtag with ASCII letters lower-cased.
std::string voice_key(std::string_view tag);

}  // namespace tavro::speech
