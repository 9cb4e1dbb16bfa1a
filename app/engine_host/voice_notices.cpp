#include "engine_host/voice_notices.h"

#include "engine_host/payloads/payload_values.h"
#include "speech/speech_output.h"

namespace tavro::app::engine_host {

using nlohmann::json;

json language_notice(std::string_view name, std::string_view tag) {
  return {{"kind", "notice"}, {"notice", json_text(name)}, {"language", json_text(tag)}};
}

json no_voice_notice(std::string_view tag) {
  json out = language_notice("whisper-unavailable", tag);
  out["reason"] = "whisper-no-voice";
  out["bundled"] = speech::speaks_language(tag);
  return out;
}

json speech_held_notice(const std::optional<std::string>& device) {
  return {{"kind", "notice"},
          {"notice", "speech-held"},
          {"held", device.has_value()},
          {"device", json_text(device.value_or(""))}};
}

}  // namespace tavro::app::engine_host
