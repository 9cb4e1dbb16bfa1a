// The settings values a problem report shows: only what cannot carry a person's data (booleans, numbers, short
// plain words); everything else stands as "(other)".
//
//   for (const auto& [key, text] : report_settings_values(settings_json, {"ui_language", "asr_model"})) ...
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace tavro::app::core {

// report_setting_value: a boolean as "true" or "false", a number as its JSON text, a string when
// report_safe_text allows it; none for anything else (null, other strings, arrays, objects).
std::optional<std::string> report_setting_value(const nlohmann::json& value);

// report_settings_values: for each of `keys` in order, the key and report_setting_value of its value in the
// `settings` object, or "(other)" when that shows nothing (a key the object lacks too).
std::vector<std::pair<std::string, std::string>> report_settings_values(const nlohmann::json& settings,
                                                                        std::span<const std::string_view> keys);

}  // namespace tavro::app::core
