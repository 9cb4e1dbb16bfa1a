// The settings schema: the settings table as one JSON object for the pages, so that they take each key's
// default and range from the program instead of spelling them again. The build writes it to the page asset
// "/shared/settings-schema.json" (schema_tool/).
//
//   {"smart_turn": {"type": "bool", "default": true, "applies": "restart"}, ...,
//    "caption_size": {"type": "u32", "default": 30, "applies": "live", "min": 20, "max": 44}, ...}
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tavro::app::settings {

// The page asset's key.
inline constexpr std::string_view kSchemaAsset = "/shared/settings-schema.json";

// settings_schema: one member per key in stored order: "type" (bool, string, u32, u64, number, list, map,
// geometry_map, geometry, voice_consent, optional_bool; the last three take null), "default" (as the
// settings object writes it; the cloud key's is empty), "applies" ("live": its change never by itself restarts
// a session, or "restart"), and for a number with a range "min" and "max".
nlohmann::ordered_json settings_schema();

// settings_schema_text: settings_schema as indented UTF-8 text, ending with a line feed.
std::string settings_schema_text();

}  // namespace tavro::app::settings
