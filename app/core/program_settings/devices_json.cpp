#include "core/program_settings/devices_json.h"

#include <string>

#include "audio/capture.h"
#include "base/text.h"
#include "speech/play/output_devices.h"

namespace tavro::app::core {

using nlohmann::json;

namespace {

// A device name the server gives in broken UTF-8 still reaches the page, its bad bytes replaced.
json device_record(const std::string& name, bool is_default) {
  return {{"name", base::utf8_lossy(name)}, {"is_default", is_default}};
}

}  // namespace

Result<json> devices_json(std::string_view source, platform::AudioSystem& audio, platform::AudioPlayback& playback) {
  json out = json::array();
  if (source == "output") {
    auto entries = speech::output_device_entries(playback);
    if (!entries) return std::unexpected(speech::to_error(entries.error()));  // a Device error: Unavailable
    for (const auto& entry : *entries) out.push_back(device_record(entry.name, entry.is_default));
    return out;
  }
  auto entries = audio::audio_device_names(audio, /*outputs=*/source != "mic");
  if (!entries) return fail(ErrorKind::Unavailable, entries.error().display());
  for (const auto& entry : *entries) out.push_back(device_record(entry.name, entry.is_default));
  return out;
}

}  // namespace tavro::app::core
