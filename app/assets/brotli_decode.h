// brotli_decode: one brotli stream (RFC 7932) back to its bytes, for the embedded page assets.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/error.h"

namespace tavro::app::assets {

// brotli_decode: the bytes `stream` decompresses to, which must be exactly `size` bytes; a fresh buffer each
// call. Fails with Internal "the embedded asset is damaged" when the stream is not valid brotli, ends early,
// or gives more or fewer bytes than `size`.
[[nodiscard]] Result<std::string> brotli_decode(std::span<const std::uint8_t> stream, std::uint64_t size);

}  // namespace tavro::app::assets
