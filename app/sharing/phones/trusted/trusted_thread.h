// The trusted name's work beside a running phones server and the hourly renewal: getting the record in
// force, waiting until the name leads to the server's address, then switching the server to it; and, once at
// start-up and every hour, renewing a certificate near its end in the background (one renewal at a time).
// Every thread of it is owned by the App's phones slot (TrustedWork): the exit stops them, each wait ending at
// once, and joins them; at worst one account call under way (15 s at most) is waited for.
//
//   trusted_certificate_start(app, *lan, session, address, services);   // the server's start, state "wait"
//   trusted_renewal_start(app);                                          // the program's start
//   trusted_work_close(app);                                             // the exit
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "account/lan_identity.h"
#include "base/clock.h"
#include "platform/network.h"
#include "sharing/common/share_stop.h"

namespace tavro::app::core {
class App;
}

namespace tavro::app::sharing {

// HostResolver: the addresses a host name resolves to, as text of either family; none when it does not.
using HostResolver = std::function<std::vector<std::string>(std::string_view name)>;

// TrustedServices: what the trusted name's work runs on. Empty members take the program's own.
struct TrustedServices {
  std::function<std::optional<account::LanAccess>(core::App&)> lan;  // empty: account::lan_identity_lookup
  HostResolver resolve;                                              // empty: platform::host_addresses
};

// The waits of the work on the App's clock.
inline constexpr auto kTrustedBudget = std::chrono::seconds(180);    // asking the service for a certificate
inline constexpr auto kTrustedNameWait = std::chrono::seconds(120);  // the name to lead to the server
inline constexpr auto kTrustedNameLook = std::chrono::seconds(5);    // between two look-ups of the name
inline constexpr auto kTrustedRenewalEvery = std::chrono::seconds(3600);

// trusted_lan: the LanAccess of `services`, or the account's.
std::optional<account::LanAccess> trusted_lan(core::App& app, const TrustedServices& services);

// trusted_certificate_thread: for the phones server running as `session` on `address`: trusted_certificate
// within kTrustedBudget, the identity of its record, then the name looked up every kTrustedNameLook for at
// most kTrustedNameWait until an IPv4 answer is `address`; then phones_use_trusted_name and the status
// emitted. Any failure sets the state "off", and emits the status while that session still runs; a raised
// `stop` (the exit) ends it at its next look, as a failure.
void trusted_certificate_thread(core::App& app, const account::LanAccess& lan, std::uint64_t session,
                                const platform::Ipv4& address, const HostResolver& resolve, ShareStop& stop);

// trusted_certificate_start: trusted_certificate_thread on the thread "tavro-trusted-name", owned by the App's
// trusted work; nothing once the exit closed it.
void trusted_certificate_start(core::App& app, account::LanAccess lan, std::uint64_t session,
                               const platform::Ipv4& address, const TrustedServices& services);

// trusted_refresh_running: the App's flag of a renewal under way.
std::atomic<bool>& trusted_refresh_running(core::App& app);

// trusted_refresh_check: starts trusted_refresh_thread when the setting phones_trusted_name is on, the policy
// allows LAN names, no renewal runs, the account gives an identity, the stored record loads with an IPv4
// address and its certificate is due for renewal; whether it started one.
bool trusted_refresh_check(core::App& app, const TrustedServices& services = {});

// trusted_refresh_thread: trusted_certificate within kTrustedBudget for the stored address, given up when `stop`
// is raised; the result is dropped (a running server keeps its identity; the next start reads the record), and
// `running` cleared.
void trusted_refresh_thread(const account::LanAccess& lan, const platform::Ipv4& address, base::Clock& clock,
                            ShareStop& stop, std::atomic<bool>& running);

// trusted_renewal_start: the hourly timer "tavro-trusted-hourly": trusted_refresh_check now and every
// kTrustedRenewalEvery, owned by the App's trusted work. A second call does nothing.
void trusted_renewal_start(core::App& app, const TrustedServices& services = {});

// trusted_work_close: the exit's end of the trusted name's work: its stop raised, every thread of it joined, later
// starts refused. Again later: nothing.
void trusted_work_close(core::App& app);

}  // namespace tavro::app::sharing
