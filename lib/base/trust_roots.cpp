#include "base/trust_roots.h"

#include <cstdlib>

namespace tavro::base {
namespace {

void append_part(std::string& bundle, std::string_view part) {
  bundle.append(part);
  if (!part.empty() && !part.ends_with('\n')) bundle.push_back('\n');
}

}  // namespace

std::string trust_roots_pem(const TrustRoots& roots) {
  std::string bundle;
  append_part(bundle, built_in_trust_roots());
  for (const std::string& added : roots.added) append_part(bundle, added);
  return bundle;
}

Result<TrustRoots> trust_roots_with_cert_file(TrustRoots roots, const EnvLookup& env) {
  std::optional<std::string> file;
  if (env) {
    file = env(kCertFileVariable);
  } else if (const char* value = std::getenv(std::string(kCertFileVariable).c_str()); value != nullptr) {
    file = value;
  }
  if (!file || file->empty()) return roots;
  auto text = read_file(*file, kMaxCertFileBytes);
  if (!text) return fail(ErrorKind::Io, "could not read the certificates named by SSL_CERT_FILE");
  roots.added.push_back(std::move(*text));
  return roots;
}

}  // namespace tavro::base
