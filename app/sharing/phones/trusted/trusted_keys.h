// The record of a chain issued for the trusted name: the identity over "net/tls/issued_keys.h" (the key, its
// signing request, the identity of a stored key and chain), checked to be for the name.
//
//   std::string pending = TAVRO_TRY(net::tls_key_new());
//   LanNameRecord record = TAVRO_TRY(trusted_from_issued(name, pending, issued_chain));
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "net/tls/issued_keys.h"
#include "sharing/phones/trusted/lan_name_record.h"

namespace tavro::app::sharing {

// trusted_from_issued: the record of the chain issued for `name` with `key`: certified_key's checks, then
// "the certificate is for another name" unless a DNS name of the end-entity certificate equals `name`
// (ASCII case aside); its validity in Unix seconds, times before 1970 as 0; no pending key or address.
[[nodiscard]] net::CertificateResult<LanNameRecord> trusted_from_issued(std::string_view name, std::string_view key,
                                                                        std::string_view chain);

}  // namespace tavro::app::sharing
