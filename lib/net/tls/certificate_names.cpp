#include "net/tls/certificate_names.h"

#include <limits>
#include <memory>

#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "net/tls/openssl_owned.h"

namespace tavro::net {
namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::vector<std::string> certificate_dns_names(std::span<const std::uint8_t> der) {
  if (der.empty() || der.size() > static_cast<std::size_t>(std::numeric_limits<long>::max())) return {};
  const unsigned char* cursor = der.data();
  OwnedX509 certificate(d2i_X509(nullptr, &cursor, static_cast<long>(der.size())));
  if (!certificate) return {};
  OwnedNames names(
      static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(certificate.get(), NID_subject_alt_name, nullptr, nullptr)));
  if (!names) return {};
  std::vector<std::string> dns;
  for (int i = 0; i < sk_GENERAL_NAME_num(names.get()); ++i) {
    const GENERAL_NAME* name = sk_GENERAL_NAME_value(names.get(), i);
    if (name == nullptr || name->type != GEN_DNS || name->d.dNSName == nullptr) continue;
    const ASN1_IA5STRING* text = name->d.dNSName;
    std::string entry(reinterpret_cast<const char*>(ASN1_STRING_get0_data(text)),
                      static_cast<std::size_t>(ASN1_STRING_length(text)));
    for (char& c : entry) c = ascii_lower(c);
    dns.push_back(std::move(entry));
  }
  return dns;
}

}  // namespace tavro::net
