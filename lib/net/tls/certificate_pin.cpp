#include "net/tls/certificate_pin.h"

#include <array>

#include <openssl/sha.h>

#include "base/base64.h"

namespace tavro::net {

std::string certificate_pin(std::span<const std::uint8_t> der) {
  std::array<std::uint8_t, SHA256_DIGEST_LENGTH> digest{};
  // SHA256 over memory the caller holds cannot fail.
  SHA256(der.data(), der.size(), digest.data());
  return base::base64url_encode(digest);
}

}  // namespace tavro::net
