#include "assist/speak_to_type/speak_to_type_setup.h"

#include <array>
#include <string>
#include <utility>

#include "settings/session/session_builders.h"
#include "translate/requests/request_tools.h"

namespace tavro::app::assist {

engine::LanguagePair speak_to_type_pack(std::string_view language) {
  constexpr std::array<std::string_view, 4> kTargets = {"en", "ja", "zh", "es"};
  for (std::string_view target : kTargets) {
    if (language == target) return {.source = "ko", .target = std::string(target)};
  }
  return {.source = "ko", .target = "en"};
}

Result<engine::SessionConfig> speak_to_type_translation_setup(const settings::Settings& settings,
                                                              const settings::SettingsServices& services) {
  Result<settings::SessionSetup> setup = settings::my_speech_config(settings, services);
  if (!setup) return std::unexpected(setup.error());
  engine::SessionConfig config = std::move(setup->config);
  config.pack = speak_to_type_pack(settings.speak_to_type_language);
  config.polite = translate::tone_is_polite(settings.speak_to_type_tone);
  return config;
}

}  // namespace tavro::app::assist
