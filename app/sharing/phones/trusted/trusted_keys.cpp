/*
 * Makes a record from an issued chain once certified_key accepts it with the key and the name
 * matches. The validity times are only copied; trusted_certificate compares them with the clock.
 */
#include "sharing/phones/trusted/trusted_keys.h"

#include "base/text.h"
#include "net/tls/certificate_names.h"

namespace tavro::app::sharing {

net::CertificateResult<LanNameRecord> trusted_from_issued(std::string_view name, std::string_view key,
                                                          std::string_view chain) {
  const std::shared_ptr<const net::TlsIdentity> identity = TAVRO_TRY(net::certified_key(key, chain));
  const std::string wanted = base::ascii_lower(name);
  bool named = false;
  // Whole names are compared, so an entry such as *.lan.test does not match pc1.lan.test.
  for (const std::string& dns : net::certificate_dns_names(identity->der)) named = named || dns == wanted;
  if (!named) return std::unexpected("the certificate is for another name");
  const net::CertificateValidity validity = net::certificate_validity(*identity);
  // The address stays empty here, and trusted_certificate fills it in before saving.
  return LanNameRecord{.name = std::string(name),
                       .key = std::string(key),
                       .chain = std::string(chain),
                       .not_before = validity.not_before,
                       .not_after = validity.not_after};
}

}  // namespace tavro::app::sharing
