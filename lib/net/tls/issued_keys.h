// The keys and certificates of an identity a certificate authority issues, over OpenSSL: a new P-256 key in
// the encoding a record keeps it in (standard Base64 of PKCS #8 DER), the signing request sent for a name, the
// TLS identity made of a stored key and chain, and the chain's validity. Every failure is a text (OpenSSL's own
// where it has one); none of them ever holds a key.
//
//   std::string pending = TAVRO_TRY(tls_key_new());
//   std::vector<std::uint8_t> request = TAVRO_TRY(signing_request(pending, "pc1.lan.example"));
//   auto identity = certified_key(record.key, record.chain);
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "net/tls/tls_server.h"

namespace tavro::net {

template <class T>
using CertificateResult = std::expected<T, std::string>;

// tls_key_new: a new ECDSA P-256 private key, encoded as a record keeps it.
[[nodiscard]] CertificateResult<std::string> tls_key_new();

// signing_request: the DER PKCS #10 request signed with the encoded key `key` over SHA-256, its subject empty
// and its one extension a subject alternative name holding the DNS name `name`. Fails with the Base64
// decoder's or OpenSSL's text.
[[nodiscard]] CertificateResult<std::vector<std::uint8_t>> signing_request(std::string_view key, std::string_view name);

// certified_key: the TLS identity of the PEM chain `chain` (end-entity first) and the encoded key `key`.
// Fails with "the chain: " and the reader's text, "no certificate in the chain", the decoder's or the key
// reader's text, or "the certificate is not for this key".
[[nodiscard]] CertificateResult<std::shared_ptr<const TlsIdentity>> certified_key(std::string_view key,
                                                                                  std::string_view chain);

// CertificateValidity: when an identity's certificate holds, in Unix seconds (a time before 1970 as 0).
struct CertificateValidity {
  std::uint64_t not_before = 0;
  std::uint64_t not_after = 0;
};

// certificate_validity: the validity of `identity`'s certificate; zeros without one.
CertificateValidity certificate_validity(const TlsIdentity& identity);

}  // namespace tavro::net
