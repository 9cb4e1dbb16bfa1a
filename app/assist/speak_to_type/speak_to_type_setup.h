// The configuration of a speak-to-type run: the session of the user's own speech (settings::my_speech_config)
// translating Korean into the language chosen for typing, in the chosen tone.
//
//   Result<engine::SessionConfig> config = speak_to_type_translation_setup(settings, services);
//   if (!config) show(missing_models_code(settings), config.error().message);
#pragma once

#include <string_view>

#include "base/error.h"
#include "engine/records/language_pair.h"
#include "engine/session_config.h"
#include "settings/record.h"
#include "settings/session/services.h"

namespace tavro::app::assist {

// speak_to_type_pack: Korean into `language` when it is exactly "en", "ja", "zh" or "es" (case and length
// counting); Korean into English for anything else, the empty text included.
engine::LanguagePair speak_to_type_pack(std::string_view language);

// speak_to_type_translation_setup: my_speech_config's configuration with speak_to_type_pack of
// `speak_to_type_language` and the politeness of `speak_to_type_tone` (translate::tone_is_polite); the
// builder's error unchanged.
[[nodiscard]] Result<engine::SessionConfig> speak_to_type_translation_setup(const settings::Settings& settings,
                                                                            const settings::SettingsServices& services);

}  // namespace tavro::app::assist
