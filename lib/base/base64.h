// Base64 in its two forms: the standard alphabet with padding (files handed to pages, signatures) and the
// URL-safe alphabet without padding (certificate pins, the keys in links). Decoding is strict: what outside
// input sends is checked, never guessed at.
//
//   std::string text = base64_encode(bytes);                     // "aGk="
//   Result<std::string> back = base64_decode(text);              // "hi"
//   std::string pin = base64url_encode(digest);                  // 32 bytes: 43 characters, no "="
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tavro::base {

// kNotBase64: the error sentence of both decoders.
inline constexpr std::string_view kNotBase64 = "not base64 text";

// base64_encode: `bytes` in the standard alphabet ("+", "/"), padded with "=" to a multiple of 4.
std::string base64_encode(std::string_view bytes);

// base64_decode: the bytes of `text`; fails with InvalidInput kNotBase64 when its length is not a multiple of
// 4, it holds a character outside the alphabet (white space too), or "=" stands anywhere but in the last two
// places.
[[nodiscard]] Result<std::string> base64_decode(std::string_view text);

// base64url_encode: `bytes` in the URL-safe alphabet ("-", "_"), without padding.
std::string base64url_encode(std::span<const std::uint8_t> bytes);

// base64url_decode: the bytes of unpadded URL-safe `text`; fails with InvalidInput kNotBase64 for a character
// outside that alphabet ("=" too), a length that leaves a lone character (4n + 1), or unused low bits of the
// last character that are not zero (so each byte string has exactly one text).
[[nodiscard]] Result<std::string> base64url_decode(std::string_view text);

}  // namespace tavro::base
