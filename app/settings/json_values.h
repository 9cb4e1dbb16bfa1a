// Reading one JSON value by the settings' strict type rules, for readers outside the settings record (the
// arguments of page commands), so that every refusal in the program reads alike:
//
//   auto on = tavro::app::settings::json_read_bool(value);
//   if (!on) return std::unexpected(on.error());  // "invalid type: string \"yes\", expected a boolean"
//
// Whole numbers are JSON integers only: `2.5` and `2.0` are refused ("invalid type: floating point `2.0`,
// expected u32"), as are numbers out of range ("invalid value: integer `-1`, expected u32"). Every failure is
// InvalidInput with one of the texts named below.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.h"

namespace tavro::app::settings {

// json_read_bool: true or false; else "invalid type: ..., expected a boolean".
[[nodiscard]] Result<bool> json_read_bool(const nlohmann::json& value);
// json_read_string: a string; else "invalid type: ..., expected a string".
[[nodiscard]] Result<std::string> json_read_string(const nlohmann::json& value);
// json_read_u32: an integer from 0 to 4294967295; "invalid value: ..., expected u32" out of range, "invalid
// type: ..., expected u32" for anything else.
[[nodiscard]] Result<std::uint32_t> json_read_u32(const nlohmann::json& value);
// json_read_u64: an integer from 0 up; the texts of json_read_u32 with "u64".
[[nodiscard]] Result<std::uint64_t> json_read_u64(const nlohmann::json& value);
// json_read_number: any finite number as a 64-bit float; else "invalid type: ..., expected f64".
[[nodiscard]] Result<double> json_read_number(const nlohmann::json& value);
// json_read_strings: an array of strings; "invalid type: ..., expected a sequence" for no array, the element's
// text for an element that is no string.
[[nodiscard]] Result<std::vector<std::string>> json_read_strings(const nlohmann::json& value);
// json_invalid_type: the refusal "invalid type: {the value described}, expected {expected}", for readers of
// their own shapes ("a map", "struct Anchor").
Error json_invalid_type(const nlohmann::json& found, std::string_view expected);

}  // namespace tavro::app::settings
