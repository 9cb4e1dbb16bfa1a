// The phones server's certificates: a TLS identity (a certificate with what presents it), and the choice
// between the self-signed identity the server made at its start and the trusted one for a host name of this
// computer, installed later. The TLS layer reads the choice at every handshake; switching to the trusted name
// writes it under its write lock.
//
//   auto choice = std::make_shared<CertificateChoice>(self_signed);
//   certificate_choice_trust(*choice, "pc-7.example.net", trusted_identity);
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

struct x509_st;
struct evp_pkey_st;

namespace tavro::app::sharing {

// TlsIdentity: one certificate the server can present, and what presents it. The OpenSSL handles are
// opaque here; only the TLS layer ("sharing/phones/tls/tls_server.h") makes and reads them, and a record
// without them (as the state tests build) presents nothing.
struct TlsIdentity {
  std::vector<std::uint8_t> der;                // the certificate in DER form
  std::shared_ptr<x509_st> certificate;         // the same certificate
  std::shared_ptr<evp_pkey_st> key;             // its private key
  std::vector<std::shared_ptr<x509_st>> chain;  // the issuers' certificates sent after it; none when self-signed
};

// CertificateChoice: the server's name record, shared by the running record and the TLS layer.
struct CertificateChoice {
  explicit CertificateChoice(std::shared_ptr<const TlsIdentity> self_signed_identity)
      : self_signed(std::move(self_signed_identity)) {}

  const std::shared_ptr<const TlsIdentity> self_signed;  // made at start, never replaced
  mutable std::shared_mutex lock;                        // over the two members below
  std::optional<std::string> trusted_name;               // ASCII lower case; none until a trusted name is in use
  std::shared_ptr<const TlsIdentity> trusted;            // the identity of trusted_name
};

// certificate_choice_trust: under the write lock, `name` and `identity` in place of the trusted pair, the old
// pair dropped after the lock is let go. The caller lower-cases the name.
void certificate_choice_trust(CertificateChoice& choice, std::string name, std::shared_ptr<const TlsIdentity> identity);

// phones_cert_resolver: the identity a client is shown: the trusted one when it asked for `server_name` and
// that equals the trusted name without regard to ASCII case; the self-signed one for every other client, among
// them every client that came by IP address and so named no server. Takes the read lock; never fails.
std::shared_ptr<const TlsIdentity> phones_cert_resolver(const CertificateChoice& choice,
                                                        std::optional<std::string_view> server_name);

}  // namespace tavro::app::sharing
