// The "engine" notices about the speech queue that reads aloud: a voice missing for a language, and speech
// held back from a device.
//
//   no_voice_notice("fr-FR");   // {"bundled":false,"kind":"notice","language":"fr-FR","notice":"whisper-unavailable",
//                               //  "reason":"whisper-no-voice"}
//   speech_held_notice("Speakers");   // {"device":"Speakers","held":true,"kind":"notice","notice":"speech-held"}
//
// Pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tavro::app::engine_host {

// language_notice: {kind "notice", notice `name`, language `tag`}.
nlohmann::json language_notice(std::string_view name, std::string_view tag);

// no_voice_notice: language_notice("whisper-unavailable", tag) with reason "whisper-no-voice" and bundled: whether
// the program has a voice of its own for the tag (speech::speaks_language).
nlohmann::json no_voice_notice(std::string_view tag);

// speech_held_notice: {kind "notice", notice "speech-held", held: whether a device is named, device: its name
// or ""}: speech read aloud is held back from that device, or plays on again.
nlohmann::json speech_held_notice(const std::optional<std::string>& device);

}  // namespace tavro::app::engine_host
