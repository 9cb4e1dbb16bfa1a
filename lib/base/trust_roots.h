// Which certificate authorities the program's TLS connections trust.
//
// The built-in list is Debian's ca-certificates bundle as it was when the program was built, embedded in the
// program: the machine's own store is never read at run time, so a changed or planted store file cannot widen
// what is trusted. A caller adds roots of its own: tests their test CA, and the program the file named by the
// standard variable SSL_CERT_FILE when it is set (a local model store with its own CA is then trusted without
// touching the system).
//
//   auto roots = tavro::base::trust_roots_with_cert_file({});   // built-in + SSL_CERT_FILE, when set
//   if (!roots) return std::unexpected(roots.error());
//   std::string pem = tavro::base::trust_roots_pem(*roots);      // e.g. for CURLOPT_CAINFO_BLOB
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/files.h"

namespace tavro::base {

// kCertFileVariable: the variable naming a PEM file of further roots.
inline constexpr std::string_view kCertFileVariable = "SSL_CERT_FILE";

// kMaxCertFileBytes: the largest SSL_CERT_FILE read (a full system bundle is about 220 KB).
inline constexpr std::size_t kMaxCertFileBytes = 16 << 20;

// TrustRoots: the built-in roots (always) and the PEM texts of further roots, in order.
struct TrustRoots {
  std::vector<std::string> added;

  friend bool operator==(const TrustRoots&, const TrustRoots&) = default;
};

// built_in_trust_roots: the embedded PEM bundle (static storage).
std::string_view built_in_trust_roots();

// trust_roots_pem: one PEM bundle of the built-in roots followed by each added text, each part ended by a line
// break. The texts are not checked here: the TLS library refuses a bundle it cannot read.
std::string trust_roots_pem(const TrustRoots& roots);

// trust_roots_with_cert_file: `roots` with the content of the file that SSL_CERT_FILE names appended, read
// through `env` (nullptr: the process environment); `roots` unchanged when the variable is unset or empty.
// Fails with Io "could not read the certificates named by SSL_CERT_FILE" when that file cannot be read or is
// larger than kMaxCertFileBytes: a root the user asked for is never dropped in silence.
[[nodiscard]] Result<TrustRoots> trust_roots_with_cert_file(TrustRoots roots, const EnvLookup& env = nullptr);

}  // namespace tavro::base
