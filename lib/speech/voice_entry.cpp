#include "speech/voice_entry.h"

#include <nlohmann/json.hpp>

namespace tavro::speech {

nlohmann::json voice_entry_json(const VoiceEntry& entry) {
  nlohmann::json out = nlohmann::json::object();
  out["id"] = entry.id;
  out["name"] = entry.name;
  out["system"] = entry.system;
  switch (entry.gender) {
    case VoiceGender::Female: out["gender"] = "female"; break;
    case VoiceGender::Male: out["gender"] = "male"; break;
    case VoiceGender::Unknown: out["gender"] = nullptr; break;
  }
  return out;
}

}  // namespace tavro::speech
