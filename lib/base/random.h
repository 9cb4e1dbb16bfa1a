// Random bytes from the kernel (getrandom), for keys, tokens, nonces and unique names.
//
//   auto token = tavro::base::random_hex(16);   // 32 lower-case hex digits
//   if (!token) return std::unexpected(token.error());
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/error.h"

namespace tavro::base {

// random_bytes: n bytes from the kernel's cryptographic generator (blocks only until it is first seeded).
// Fails with Unavailable "could not get random bytes" when the kernel refuses.
[[nodiscard]] Result<std::vector<std::uint8_t>> random_bytes(std::size_t n);

// random_hex: n_bytes random bytes as 2 * n_bytes lower-case hex digits. Fails as random_bytes does.
[[nodiscard]] Result<std::string> random_hex(std::size_t n_bytes);

// hex_lower: `bytes` as lower-case hex digits, two per byte.
std::string hex_lower(const std::vector<std::uint8_t>& bytes);

}  // namespace tavro::base
