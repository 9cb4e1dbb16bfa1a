// The languages object that pages read beside the settings ("pair" of get_settings) and in the engine host's
// "listening" states: the pair in effect and whether captions are shown as heard.
//
//   const translate::LanguagePack pack = effective_languages(settings);
//   nlohmann::json pair = languages_payload(settings, {.source = pack.source, .target = pack.target});
//   // {"as_heard":false,"source":"en","target":"ko"}
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "settings/record.h"

namespace tavro::app::settings {

// EffectiveCodes: the two codes of the language pack in effect for the settings' profile: its source (the
// speakers' language) and its target (the language of the translations).
struct EffectiveCodes {
  std::string_view source;
  std::string_view target;
};

// languages_payload: {source, target, as_heard}: the two codes (invalid UTF-8 as U+FFFD), and whether
// captions are shown as heard: true exactly when `caption_language` is "same" and `profile` is not "talk"
// (whole texts compared).
nlohmann::json languages_payload(const Settings& settings, const EffectiveCodes& languages);

// languages_payload: the object for the pair in effect (effective_languages).
nlohmann::json languages_payload(const Settings& settings);

}  // namespace tavro::app::settings
