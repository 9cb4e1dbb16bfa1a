// Decimal numbers as readers write and parse them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavro::numguard::internal {

// parse_decimal: the value of ASCII digits with at most one "." (such as "12", "3.14", "1.", ".5").
// nullopt for anything else (signs, exponents, letters, an empty text) and for a value too large for a
// 64-bit float: a number that overflows is no number.
std::optional<double> parse_decimal(std::string_view text);

// digit_run_value: the value of a run of ASCII digits and points as the readers scan them: parse_decimal's
// value; 0 for a run with two or more points (1.2.3 is a code, not a quantity) or without a digit; +infinity
// for a run too large for a 64-bit float, so that a reader can drop it (an overflowed number is no number).
double digit_run_value(std::string_view run);

// shortest_decimal: the shortest plain decimal form that reads back as `value` ("3" for 3.0, "2.5",
// "1000000000000000000000" for 1e21; never an exponent).
std::string shortest_decimal(double value);

}  // namespace tavro::numguard::internal
