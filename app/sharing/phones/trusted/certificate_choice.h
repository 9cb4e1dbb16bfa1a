// The phones server's certificates: the choice between the self-signed identity the server made at its start and the
// trusted one for a host name of this computer, installed later. The TLS layer reads the choice at every handshake;
// switching to the trusted name writes it under its write lock.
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

#include "base/error.h"
#include "net/tls/tls_server.h"

namespace tavro::app::sharing {

// CertificateChoice: the server's name record, shared by the running record and the TLS layer.
struct CertificateChoice {
  explicit CertificateChoice(std::shared_ptr<const net::TlsIdentity> self_signed_identity)
      : self_signed(std::move(self_signed_identity)) {}

  const std::shared_ptr<const net::TlsIdentity> self_signed;  // made at start, never replaced
  mutable std::shared_mutex lock;                             // over the two members below
  std::optional<std::string> trusted_name;                    // ASCII lower case; none until a trusted name is in use
  std::shared_ptr<const net::TlsIdentity> trusted;            // the identity of trusted_name
};

// certificate_choice_trust: under the write lock, `name` and `identity` in place of the trusted pair, the old
// pair dropped after the lock is let go. The caller lower-cases the name.
void certificate_choice_trust(CertificateChoice& choice, std::string name,
                              std::shared_ptr<const net::TlsIdentity> identity);

// phones_cert_resolver: the identity a client is shown: the trusted one when it asked for `server_name` and
// that equals the trusted name without regard to ASCII case; the self-signed one for every other client, among
// them every client that came by IP address and so named no server. Takes the read lock; never fails.
std::shared_ptr<const net::TlsIdentity> phones_cert_resolver(const CertificateChoice& choice,
                                                             std::optional<std::string_view> server_name);

// phones_tls_context: the phones server's TLS context, which shows the self-signed identity to a client whose
// hello the callback never sees and asks phones_cert_resolver for every other.
[[nodiscard]] Result<std::shared_ptr<net::TlsContext>> phones_tls_context(
    std::shared_ptr<const CertificateChoice> choice);

}  // namespace tavro::app::sharing
