// Strict base64 (the standard alphabet with "+" and "/", padded): what a service sends is checked, not
// guessed at.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavro::cloud::internal {

// base64_decode: the bytes of `text`, or none when its length is not a multiple of 4, it holds a character
// outside the alphabet (white space too), or "=" stands anywhere but in the last two places.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace tavro::cloud::internal
