// Equality of JSON values by what they mean: numbers by their value whatever their form (1 equals 1.0, as
// pages send whole numbers without a fraction), arrays element by element, objects member by member.
#pragma once

#include <nlohmann/json.hpp>

namespace tavro::app::settings::internal {

// same_value: whether `a` and `b` hold the same value. Numbers compare exactly (no rounding of large whole
// numbers through double); NaN equals nothing.
bool same_value(const nlohmann::json& a, const nlohmann::json& b);

}  // namespace tavro::app::settings::internal
