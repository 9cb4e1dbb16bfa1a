// Spanish number words and the tokens both Spanish readers read.
//
//   spanish_number_word("veintiún");             // 21
//   spanish_scale("millones");                   // 1e6 (billón is the long-scale 1e12)
//
// Pure functions over constant tables; never fail.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::numguard {

// spanish_number_word: the value of a number word (cero, un/uno/una ... veintinueve, treinta ... noventa,
// cien/ciento, doscientos/doscientas ... novecientos/novecientas), by lower-case token; nullopt otherwise.
std::optional<int> spanish_number_word(std::string_view token);

// spanish_scale: mil 1e3; millón, millon, millones 1e6; millardo, millardos 1e9; billón, billon, billones
// 1e12; trillón, trillon, trillones 1e18 (the long scale); nullopt otherwise.
std::optional<double> spanish_scale(std::string_view token);

}  // namespace tavro::numguard
