// The host names a peer's certificate is for: the DNS entries of its subject alternative names, for the
// connected mode to check the computer it joins against the name it was given.
//
//   std::vector<std::string> names = certificate_dns_names(der);   // {"desk7.lan.example.net"}
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tavro::net {

// certificate_dns_names: the DNS names among the subject alternative names of the DER certificate `der`, in the
// certificate's order, ASCII letters lower-cased (other bytes as they are); addresses, e-mail addresses, URIs
// and other kinds are left out. A certificate that does not decode, or has no such names, gives none.
std::vector<std::string> certificate_dns_names(std::span<const std::uint8_t> der);

}  // namespace tavro::net
