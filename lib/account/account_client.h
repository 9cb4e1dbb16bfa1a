// The client of the maker's account service: every call is one POST of a JSON object to the service address
// and a fixed path, and every answer is read back as one JSON value. A client is never changed once built
// and may be used from several threads at once; every call blocks for one exchange, at most kAccountTimeLimit.
//
//   auto client = tavro::account::account_client_new(*service_base_url(env), "linux", "0.1.6");
//   auto providers = tavro::account::sign_in_providers(client);
//   auto name = tavro::account::lan_name_register(client, {.credential = credential, .device = device}, address);
//   if (!name && name.error().kind == AccountError::Kind::Refused) show(name.error().code);
//
// The bodies are compact JSON with their members in ascending byte order of their names, sent with the one
// header "Content-Type: application/json; charset=utf-8"; the credential travels only in the body. Error
// statuses (400 to 599) are answers: their "error" and "message" become a refusal. Nothing is retried or
// logged here, and no error text holds a credential or a device identifier.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/account_error.h"
#include "base/clock.h"
#include "cloud/http_agent.h"
#include "cloud/trust_roots.h"

namespace tavro::account {

// kAccountTimeLimit: each exchange from its start (name resolution and connection included) to the answer's end.
inline constexpr base::Duration kAccountTimeLimit = std::chrono::seconds(15);
// kMaxAccountAnswer: the largest answer body read; a longer one is an Unexpected answer.
inline constexpr std::size_t kMaxAccountAnswer = 4 << 20;
inline constexpr std::string_view kAccountContentType = "application/json; charset=utf-8";
// kMaxRefusalText: a refusal's "error" or "message" longer than this counts as absent.
inline constexpr std::size_t kMaxRefusalText = 256;

struct AccountClientOptions {
  cloud::TrustRoots roots = cloud::TrustRoots::built_in();  // tests: their test CA
  base::Duration time_limit = kAccountTimeLimit;
};

class AccountClient {
 public:
  AccountClient(std::string base_url, std::string platform, std::string version, cloud::HttpAgent agent)
      : base_url_(std::move(base_url)),
        platform_(std::move(platform)),
        version_(std::move(version)),
        agent_(std::move(agent)) {}

  const std::string& base_url() const { return base_url_; }  // without a trailing "/"
  const std::string& platform() const { return platform_; }
  const std::string& version() const { return version_; }
  const cloud::HttpAgent& agent() const { return agent_; }

 private:
  std::string base_url_;
  std::string platform_;
  std::string version_;
  cloud::HttpAgent agent_;
};

// account_client_new: the client for `base_url` with every trailing "/" removed; its agent has the time limit
// of `options`, delivers error statuses as answers and follows no redirect. Never fails: a bad address fails
// each call with Transport.
AccountClient account_client_new(std::string_view base_url, std::string platform, std::string version,
                                 AccountClientOptions options = {});

// account_post: POSTs `body` to the base address followed by `path` (which begins with "/") and answers the
// reply's JSON value for a 2xx status. Fails with Transport when no answer arrived (connection, TLS, the time
// limit); Unexpected "HTTP {status}: {reason}" when the body is empty, not JSON or larger than
// kMaxAccountAnswer; Refused for any other status: code "error" (else "http_{status}"), message "message"
// (else "HTTP {status}"), each only when it is a text of at most kMaxRefusalText bytes in an object. A refusal
// whose body is JSON but for broken UTF-8 is read with the broken texts counting as absent.
[[nodiscard]] AccountResult<nlohmann::json> account_post(const AccountClient& client, std::string_view path,
                                                         const nlohmann::json& body);

// account_answer_read: the reading half of account_post: the service's answer of HTTP status `status` and body
// `body`, as account_post answers it.
[[nodiscard]] AccountResult<nlohmann::json> account_answer_read(std::uint16_t status, std::string_view body);

// SessionKeys: what a signed-in call sends of the account state: its credential (none without a session) and
// the device identifier.
struct SessionKeys {
  std::optional<std::string_view> credential;
  std::string_view device;
};

// account_signed_in_body: {"credential", "device"}, or NotSignedIn without a credential.
[[nodiscard]] AccountResult<nlohmann::json> account_signed_in_body(const SessionKeys& keys);

// The answer records; members they do not name are ignored, a member given twice counts by its last value, and
// a value that is not an object, a missing required member or one of another type is Unexpected.
struct Answer {
  std::vector<std::string> providers;  // the sign-in providers offered; empty: no sign-in
  friend bool operator==(const Answer&, const Answer&) = default;
};
struct SignedIn {
  std::string email;
  std::string credential;
  friend bool operator==(const SignedIn&, const SignedIn&) = default;
};
struct TeamGlossary {
  std::string version;
  std::optional<std::string> glossary;  // absent or null: none
  friend bool operator==(const TeamGlossary&, const TeamGlossary&) = default;
};
struct LanCertificate {
  std::string status;
  std::optional<std::string> certificate;
  std::optional<std::uint64_t> retry_after;  // whole seconds
  friend bool operator==(const LanCertificate&, const LanCertificate&) = default;
};

// The ten calls. Anonymous: sign_in_providers, sign_in_redeem, crash_report_upload, improve_upload,
// improve_delete_remote, usage_upload. Signed-in (NotSignedIn, nothing sent, without a credential):
// sign_out_remote, team_glossary_fetch, lan_certificate_request, lan_name_register. "platform" and "version"
// always come from the client.

// "/v2/signin/providers" with {}.
[[nodiscard]] AccountResult<Answer> sign_in_providers(const AccountClient& client);
// "/v2/signin/redeem" with "code", "device", "platform", "verifier", "version".
[[nodiscard]] AccountResult<SignedIn> sign_in_redeem(const AccountClient& client, std::string_view code,
                                                     std::string_view verifier, std::string_view device);
// "/v2/signout"; the answer must be JSON, its content is not read.
[[nodiscard]] AccountResult<void> sign_out_remote(const AccountClient& client, const SessionKeys& keys);
// "/v2/glossary" with "version": the version the caller holds, or null.
[[nodiscard]] AccountResult<TeamGlossary> team_glossary_fetch(const AccountClient& client, const SessionKeys& keys,
                                                              std::optional<std::string_view> known_version);
// "/v2/lan/certificate" with "csr" (base64url without padding) only when `request` is given.
[[nodiscard]] AccountResult<LanCertificate> lan_certificate_request(
    const AccountClient& client, const SessionKeys& keys, std::optional<std::span<const std::uint8_t>> request);
// "/v2/lan/name" with "address": `address` in dotted decimal, its most significant byte first; answers "name".
[[nodiscard]] AccountResult<std::string> lan_name_register(const AccountClient& client, const SessionKeys& keys,
                                                           std::uint32_t address);
// "/v2/crash-report" with "platform", "report", "version"; the answer must be JSON.
[[nodiscard]] AccountResult<void> crash_report_upload(const AccountClient& client, std::string_view report);
// "/v2/improve" with the caller's batch; answers "stored", a whole number from 0 ("no count" otherwise).
[[nodiscard]] AccountResult<std::uint64_t> improve_upload(const AccountClient& client, const nlohmann::json& batch);
// "/v2/improve/delete" with "contributor"; answers "deleted", a whole number from 0 ("no count" otherwise).
[[nodiscard]] AccountResult<std::uint64_t> improve_delete_remote(const AccountClient& client,
                                                                 std::string_view contributor);
// "/v1/usage" with the caller's summary; answers "counted" when it is a boolean, else true.
[[nodiscard]] AccountResult<bool> usage_upload(const AccountClient& client, const nlohmann::json& summary);

// The answers' readers, the second half of each call: the record in the call's JSON answer `answer`, or
// Unexpected as the call says. providers_read: sign_in_providers'; signed_in_read: sign_in_redeem's;
// team_glossary_read, lan_certificate_read, lan_name_read: those calls'; count_read: the whole number `name`
// from 0 of improve_upload ("stored") and improve_delete_remote ("deleted"); usage_counted_read: usage_upload's.
[[nodiscard]] AccountResult<Answer> providers_read(const nlohmann::json& answer);
[[nodiscard]] AccountResult<SignedIn> signed_in_read(const nlohmann::json& answer);
[[nodiscard]] AccountResult<TeamGlossary> team_glossary_read(const nlohmann::json& answer);
[[nodiscard]] AccountResult<LanCertificate> lan_certificate_read(const nlohmann::json& answer);
[[nodiscard]] AccountResult<std::string> lan_name_read(const nlohmann::json& answer);
[[nodiscard]] AccountResult<std::uint64_t> count_read(const nlohmann::json& answer, std::string_view name);
bool usage_counted_read(const nlohmann::json& answer);

// ipv4_dotted: "a.b.c.d" of `address`, its most significant byte first.
std::string ipv4_dotted(std::uint32_t address);

}  // namespace tavro::account
