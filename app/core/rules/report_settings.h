// The values a problem report and its recent events show: only what cannot carry a person's data (booleans,
// numbers, short plain words); the report leaves out every entry without such a value.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace tavro::app::core {

// report_setting_value: a boolean as "true" or "false", a number as its JSON text, a string when
// report_safe_text allows it; none for anything else (null, other strings, arrays, objects).
std::optional<std::string> report_setting_value(const nlohmann::json& value);

}  // namespace tavro::app::core
