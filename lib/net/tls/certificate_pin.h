// certificate_pin: what a phone or another computer checks the phones server's certificate against when no
// trusted name vouches for it: the SHA-256 of the certificate's DER bytes in URL-safe Base64 without padding,
// 43 characters. The pairing link carries it after "#k=".
//
//   std::string pin = certificate_pin(running.certificate);   // "q1w2...": 43 of [A-Za-z0-9_-]
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tavro::net {

inline constexpr std::size_t kCertificatePinLength = 43;

// certificate_pin: the pin of `der` (any bytes; the empty certificate has a pin too). Never fails.
std::string certificate_pin(std::span<const std::uint8_t> der);

}  // namespace tavro::net
