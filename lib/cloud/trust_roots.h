// The certificates a server's chain must lead to, for every TLS connection of the program: the cloud's HTTP
// agent and websocket, and the model downloads. The program carries its own list of public web roots (Debian's
// ca-certificates, embedded when the program is built) and never consults the operating system's store, so what
// it trusts does not change with the machine it runs on. A caller adds roots of its own: tests their test CA,
// and the model downloads the file named by the standard variable SSL_CERT_FILE when it is set (a local model
// store with its own CA is then trusted without touching the system).
//
//   const tavro::cloud::TrustRoots& roots = tavro::cloud::TrustRoots::built_in();
//   auto test_roots = tavro::cloud::TrustRoots::from_pem(read_text(ca_file));   // a test CA
//   if (!test_roots) return std::unexpected(test_roots.error());
//   auto download_roots = tavro::cloud::trust_roots_with_cert_file(roots);     // built-in + SSL_CERT_FILE
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "base/error.h"
#include "base/files.h"

struct x509_store_st;

namespace tavro::cloud {

namespace internal {
struct RootsState;
}

// TrustRoots: an immutable set of root certificates. Copies are cheap and share the set; it may be used
// from several threads at once.
class TrustRoots {
 public:
  // built_in: the embedded public web roots, read once. Never fails: a list that could not be read (which a
  // build check rules out) would hold no certificate, and every server would then be refused.
  static const TrustRoots& built_in();

  // from_pem: the certificates of the PEM text `pem` (other PEM blocks are refused). Fails with InvalidInput
  // "the trust roots are not valid PEM" or "the trust roots hold no certificate".
  [[nodiscard]] static Result<TrustRoots> from_pem(std::string_view pem);

  // with_pem: these roots and the certificates of the PEM text `pem`, after them. Fails as from_pem does.
  [[nodiscard]] Result<TrustRoots> with_pem(std::string_view pem) const;

  // pem: the certificates re-encoded as PEM, one block each, for a TLS library that loads PEM itself.
  std::string_view pem() const;

  // store: the OpenSSL certificate store of these roots, shared by every copy; valid while a copy lives.
  // A TLS context takes its own reference (SSL_CTX_set1_cert_store).
  x509_store_st* store() const;

 private:
  explicit TrustRoots(std::shared_ptr<const internal::RootsState> state);
  std::shared_ptr<const internal::RootsState> state_;
};

// kCertFileVariable: the variable naming a PEM file of further roots.
inline constexpr std::string_view kCertFileVariable = "SSL_CERT_FILE";

// kMaxCertFileBytes: the largest SSL_CERT_FILE read (a full system bundle is about 220 KB).
inline constexpr std::size_t kMaxCertFileBytes = 16 << 20;

// trust_roots_with_cert_file: `roots` and the certificates of the file that SSL_CERT_FILE names, read through
// `env` (nullptr: the process environment); `roots` unchanged when the variable is unset or empty. A root the
// user asked for is never dropped in silence: fails with Io "could not read the certificates named by
// SSL_CERT_FILE" when that file cannot be read or is larger than kMaxCertFileBytes, and with InvalidInput "the
// certificates named by SSL_CERT_FILE are not valid PEM" when it holds no certificate or a broken one.
[[nodiscard]] Result<TrustRoots> trust_roots_with_cert_file(const TrustRoots& roots,
                                                            const base::EnvLookup& env = nullptr);

}  // namespace tavro::cloud
