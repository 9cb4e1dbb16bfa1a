// Equality of JSON values as a settings patch compares them: exact for strings, element by element for arrays,
// member by member for objects; integers and floating-point numbers are different values (1 is not 1.0).
#pragma once

#include <nlohmann/json.hpp>

namespace tavro::app::settings::internal {

// same_value: whether `a` and `b` hold the same value. Two integers compare exactly by sign and value (no
// rounding of large ones through double), two floating-point values as doubles (NaN equals nothing, -0.0
// equals 0.0); an integer and a floating-point value are never equal.
bool same_value(const nlohmann::json& a, const nlohmann::json& b);

}  // namespace tavro::app::settings::internal
