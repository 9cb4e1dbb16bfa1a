// VoiceEntry: one voice offered for a language (and one voice of a speaker rotation), as the pages receive it:
// {"id": "af_heart", "name": "Heart", "gender": "female", "system": false}; an unknown gender is null.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace tavro::speech {

enum class VoiceGender : std::uint8_t { Female, Male, Unknown };

struct VoiceEntry {
  std::string id;    // a voice id ("voice_id.h")
  std::string name;  // shown to the user
  bool system = false;
  VoiceGender gender = VoiceGender::Unknown;

  friend bool operator==(const VoiceEntry&, const VoiceEntry&) = default;
};

// voice_entry_json: the entry as the pages receive it.
nlohmann::json voice_entry_json(const VoiceEntry& entry);

}  // namespace tavro::speech
