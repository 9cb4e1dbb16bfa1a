// LanIdentity: what the phones server asks of the signed-in account for the local network: the name the
// maker's service gives this computer's address, and a certificate for it. The account state is one; the
// phones server holds it by a counted reference (lan_identity_lookup) for as long as it uses it.
//
//   if (auto lan = lan_identity_lookup(app)) auto name = lan->identity->lan_name(address);
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "account/account_client.h"

namespace tavro::app::core {
class App;
}

namespace tavro::app::account {

// kAccountUnavailable: the failure of a LAN call whose session lock is broken.
inline constexpr std::string_view kAccountUnavailable = "the account is unavailable";

class LanIdentity {
 public:
  virtual ~LanIdentity() = default;
  // lan_name: the name registered for `address` (its most significant byte first). Fails with NotSignedIn
  // without a client or a session (nothing sent), Unexpected kAccountUnavailable with a broken session lock, or
  // the call's own failure. Holds the session lock for the one request; logs and stores nothing.
  [[nodiscard]] virtual tavro::account::AccountResult<std::string> lan_name(std::uint32_t address) = 0;
  // lan_certificate: the service's answer to the signing request `request` (none: only asks), as lan_name.
  [[nodiscard]] virtual tavro::account::AccountResult<tavro::account::LanCertificate> lan_certificate(
      std::optional<std::span<const std::uint8_t>> request) = 0;
};

// LanAccess: the identity and the LAN name file ("lan-name.json" beside the account file).
struct LanAccess {
  std::shared_ptr<LanIdentity> identity;
  std::filesystem::path lan_name_file;
};

// lan_identity_lookup: the account as a LanIdentity, when an account state is registered, has a client, its
// session lock is not broken and a session exists; none otherwise.
std::optional<LanAccess> lan_identity_lookup(core::App& app);

}  // namespace tavro::app::account
