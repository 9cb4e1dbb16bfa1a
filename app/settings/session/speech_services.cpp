#include "settings/session/speech_services.h"

namespace tavro::app::settings {

std::optional<std::string> default_output_device_name(platform::AudioSystem& audio) {
  Result<std::optional<platform::AudioDevice>> device = audio.default_device(platform::AudioDirection::Output);
  if (!device || !*device || (*device)->name.empty()) return std::nullopt;
  return std::move((*device)->name);
}

}  // namespace tavro::app::settings
