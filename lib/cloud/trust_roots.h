// The certificates a cloud server's chain must lead to. The program carries its own list of public web roots
// (Debian's ca-certificates, embedded when the program is built) and never consults the operating system's
// store, so what it trusts does not change with the machine it runs on. The same value feeds the HTTP agent and
// the websocket's TLS; tests pass their own CA instead.
//
//   const tavro::cloud::TrustRoots& roots = tavro::cloud::TrustRoots::built_in();
//   auto test_roots = tavro::cloud::TrustRoots::from_pem(read_text(ca_file));   // a test CA
//   if (!test_roots) return std::unexpected(test_roots.error());
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "base/error.h"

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

  // size: the number of certificates.
  std::size_t size() const;

  // pem: the certificates re-encoded as PEM, one block each, for a TLS library that loads PEM itself.
  std::string_view pem() const;

  // store: the OpenSSL certificate store of these roots, shared by every copy; valid while a copy lives.
  // A TLS context takes its own reference (SSL_CTX_set1_cert_store).
  x509_store_st* store() const;

 private:
  explicit TrustRoots(std::shared_ptr<const internal::RootsState> state);
  std::shared_ptr<const internal::RootsState> state_;
};

}  // namespace tavro::cloud
