// The keys and certificates of the trusted name over OpenSSL: a new P-256 key in the record's encoding
// (standard Base64 of PKCS #8 DER), the signing request sent for a name, the TLS identity made of a stored
// key and chain, and the record of an issued chain. Every failure is a text (OpenSSL's own where it has one);
// none of them ever holds a key.
//
//   std::string pending = TAVRO_TRY(trusted_key_new());
//   std::vector<std::uint8_t> request = TAVRO_TRY(signing_request(pending, "pc1.lan.example"));
//   auto identity = certified_key(record.key, record.chain);   // for phones_use_trusted_name
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "sharing/phones/tls/certificate_choice.h"
#include "sharing/phones/trusted/lan_name_record.h"

namespace tavro::app::sharing {

template <class T>
using CertificateResult = std::expected<T, std::string>;

// trusted_key_new: a new ECDSA P-256 private key, encoded as the record keeps it.
[[nodiscard]] CertificateResult<std::string> trusted_key_new();

// signing_request: the DER PKCS #10 request signed with the encoded key `key` over SHA-256, its subject empty
// and its one extension a subject alternative name holding the DNS name `name`. Fails with the Base64
// decoder's or OpenSSL's text.
[[nodiscard]] CertificateResult<std::vector<std::uint8_t>> signing_request(std::string_view key, std::string_view name);

// certified_key: the TLS identity of the PEM chain `chain` (end-entity first) and the encoded key `key`.
// Fails with "the chain: " and the reader's text, "no certificate in the chain", the decoder's or the key
// reader's text, or "the certificate is not for this key".
[[nodiscard]] CertificateResult<std::shared_ptr<const TlsIdentity>> certified_key(std::string_view key,
                                                                                  std::string_view chain);

// trusted_from_issued: the record of the chain issued for `name` with `key`: certified_key's checks, then
// "the certificate is for another name" unless a DNS name of the end-entity certificate equals `name`
// (ASCII case aside); its validity in Unix seconds, times before 1970 as 0; no pending key or address.
[[nodiscard]] CertificateResult<LanNameRecord> trusted_from_issued(std::string_view name, std::string_view key,
                                                                   std::string_view chain);

}  // namespace tavro::app::sharing
