// Getting or renewing the trusted name and its certificate from the account service: the name registered
// for this computer's address, a held certificate while it has more than a third of its life left, else a
// new key's signing request, polled while the service answers "pending", and the held certificate as long
// as it is valid for more than a day when nothing new can be had.
//
//   ShareStop stop;   // raised by the exit
//   auto record = trusted_certificate(*lan.identity, lan.lan_name_file, address, std::chrono::seconds(180),
//                                     stop, app.clock());
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "account/lan_identity.h"
#include "base/clock.h"
#include "platform/network.h"
#include "sharing/common/share_stop.h"
#include "sharing/phones/trusted/lan_name_record.h"

namespace tavro::app::sharing {

// TrustedError: why no certificate is in force. The texts are for the log; the pages see the state only.
struct TrustedError {
  enum class Kind {
    NameFailed,  // the name request failed: the account error's text
    NotIssued,   // no certificate could be had and none usable is held: no text
    Local,       // a step on this computer failed: the store, a key, the request
  };
  Kind kind;
  std::string text;
};

// trusted_renewal_due: whether `record` needs a new certificate at `now` (Unix seconds): it holds none, at
// most a third of its lifetime (0 when not_before is later than not_after) is left, or it begins more than a
// day after `now`.
bool trusted_renewal_due(const LanNameRecord& record, std::uint64_t now);

// trusted_certificate: the record in force for this computer at `address`, written to `path` on every change;
// the service is asked for at most `budget` of `clock`'s time while it answers "pending", polling every 1 to
// 15 s as it asks, given up once `cancel` is raised (its waits end at once). A new name from the service starts a fresh
// record; a pending key that cannot be read is replaced by a new one, written before the request goes out.
[[nodiscard]] std::expected<LanNameRecord, TrustedError> trusted_certificate(account::LanIdentity& identity,
                                                                             const std::filesystem::path& path,
                                                                             const platform::Ipv4& address,
                                                                             base::Duration budget, ShareStop& cancel,
                                                                             base::Clock& clock);

}  // namespace tavro::app::sharing
