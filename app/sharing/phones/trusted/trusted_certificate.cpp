#include "sharing/phones/trusted/trusted_certificate.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "base/log.h"
#include "base/text.h"
#include "sharing/phones/trusted/trusted_keys.h"

namespace tavro::app::sharing {
namespace {

using std::chrono::seconds;

constexpr std::uint64_t kDay = 86'400;
constexpr std::uint64_t kDefaultRetry = 5;
constexpr std::uint64_t kLeastRetry = 1;
constexpr std::uint64_t kMostRetry = 15;
constexpr auto kCancelLook = std::chrono::milliseconds(200);

std::unexpected<TrustedError> local(std::string text) {
  return std::unexpected(TrustedError{TrustedError::Kind::Local, std::move(text)});
}

std::uint32_t address_number(const platform::Ipv4& address) {
  return (std::uint32_t{address[0]} << 24) | (std::uint32_t{address[1]} << 16) | (std::uint32_t{address[2]} << 8) |
         std::uint32_t{address[3]};
}

std::uint64_t lifetime(const LanNameRecord& record) {
  return record.not_before > record.not_after ? 0 : record.not_after - record.not_before;
}

// fallback: the held certificate while it is valid for more than a day from now and began by then.
std::expected<LanNameRecord, TrustedError> fallback(LanNameRecord record, base::Clock& clock) {
  const std::uint64_t now = base::wall_seconds(clock);
  if (!record.chain.empty() && now + kDay < record.not_after && record.not_before <= now + kDay) return record;
  return std::unexpected(TrustedError{TrustedError::Kind::NotIssued, {}});
}

bool valid_now(const LanNameRecord& record, base::Clock& clock) {
  const std::uint64_t now = base::wall_seconds(clock);
  return record.not_before <= now && now < record.not_after;
}

// pending_request: the signing request for the record's pending key, made anew (and written) when there is
// none or the one held cannot be read, which would otherwise fail every attempt until the name changed.
std::expected<std::vector<std::uint8_t>, TrustedError> pending_request(LanNameRecord& record,
                                                                       const std::filesystem::path& path) {
  if (record.pending) {
    if (auto request = net::signing_request(*record.pending, record.name)) {
      if (auto saved = trusted_save(path, record); !saved) return local(saved.error().message);
      return std::move(*request);
    } else {
      base::log_line("phones",
                     "the pending key of the trusted name is unreadable, a new one replaces it: " + request.error());
    }
  }
  net::CertificateResult<std::string> key = net::tls_key_new();
  if (!key) return local(key.error());
  record.pending = std::move(*key);
  if (auto saved = trusted_save(path, record); !saved) return local(saved.error().message);
  net::CertificateResult<std::vector<std::uint8_t>> request = net::signing_request(*record.pending, record.name);
  if (!request) return local(request.error());
  return std::move(*request);
}

}  // namespace

bool trusted_renewal_due(const LanNameRecord& record, std::uint64_t now) {
  // A certificate that begins more than a day ahead (a clock set back, a hand-edited file) would be served to
  // phones that refuse it; it is renewed as the fallback would refuse it.
  return record.chain.empty() || now + lifetime(record) / 3 >= record.not_after || record.not_before > now + kDay;
}

std::expected<LanNameRecord, TrustedError> trusted_certificate(account::LanIdentity& identity,
                                                               const std::filesystem::path& path,
                                                               const platform::Ipv4& address, base::Duration budget,
                                                               net::ServeStop& cancel, base::Clock& clock) {
  LanNameRecord record = trusted_load(path).value_or(LanNameRecord{});
  auto name = identity.lan_name(address_number(address));
  if (!name) return std::unexpected(TrustedError{TrustedError::Kind::NameFailed, name.error().text});
  std::string lower = base::ascii_lower(*name);
  if (lower != record.name) record = LanNameRecord{.name = std::move(lower)};
  record.address = platform::ipv4_text(address);

  if (!trusted_renewal_due(record, base::wall_seconds(clock))) {
    if (auto saved = trusted_save(path, record); !saved) return local(saved.error().message);
    return record;
  }

  auto request = pending_request(record, path);
  if (!request) return std::unexpected(std::move(request.error()));
  const base::SteadyTime deadline = clock.now() + budget;
  auto answer = identity.lan_certificate(std::span<const std::uint8_t>(*request));
  for (;;) {
    if (!answer) return fallback(std::move(record), clock);
    if (answer->status == "issued" && answer->certificate) {
      net::CertificateResult<LanNameRecord> issued =
          trusted_from_issued(record.name, *record.pending, *answer->certificate);
      // A leaf that is not valid now would be served to phones that refuse it, in place of a working one.
      if (issued && !valid_now(*issued, clock)) issued = std::unexpected("the certificate is not valid now");
      if (!issued) {
        base::log_line("phones", "the issued certificate of the trusted name is refused: " + issued.error());
        return fallback(std::move(record), clock);
      }
      issued->address = record.address;
      if (auto saved = trusted_save(path, *issued); !saved) return local(saved.error().message);
      return std::move(*issued);
    }
    if (answer->status != "pending") return fallback(std::move(record), clock);
    const std::uint64_t wait = std::clamp(answer->retry_after.value_or(kDefaultRetry), kLeastRetry, kMostRetry);
    const base::SteadyTime poll_at = clock.now() + seconds(wait);
    while (clock.now() < poll_at) {
      if (cancel.raised() || clock.now() >= deadline) return fallback(std::move(record), clock);
      cancel.sleep(clock, kCancelLook);
    }
    answer = identity.lan_certificate(std::nullopt);
  }
}

}  // namespace tavro::app::sharing
