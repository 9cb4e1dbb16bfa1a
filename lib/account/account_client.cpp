/*
 * Talks to the account service by POSTing JSON and turning each reply into a typed result or an
 * AccountError. A request function builds its body, sends it through account_post, and hands the
 * parsed answer to a reader that checks the members it needs and copies them out. Sign-out, the
 * glossary and the LAN calls first need a credential from SessionKeys, so without one they fail
 * before anything is sent. The readers take plain JSON and do no I/O, so they work apart from the
 * network. The functions here keep no state between calls beyond the client passed in.
 */
#include "account/account_client.h"

#include <utility>

#include "base/base64.h"
#include "base/json.h"
#include "base/text.h"
#include "cloud/cloud_request.h"
#include "cloud/json_text.h"

namespace tavro::account {

using nlohmann::json;

namespace {

constexpr std::string_view kNoCount = "no count";

std::string status_text(std::uint16_t status) { return "HTTP " + std::to_string(status); }

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD, what utf8_lossy puts for broken bytes

// A refusal's own text: a string of valid UTF-8 of at most kMaxRefusalText bytes, else none. From a body that
// was mended (`mended`), a text holding U+FFFD had broken bytes and is none too.
std::optional<std::string> refusal_text(const json& answer, std::string_view name, bool mended) {
  // Looking up a member comes after this check because an error body may be valid JSON of another
  // shape, such as a list or a bare string.
  if (!answer.is_object()) return std::nullopt;
  const auto found = answer.find(name);
  if (found == answer.end() || !found->is_string()) return std::nullopt;
  const auto& text = found->get_ref<const std::string&>();
  // The size is in bytes, not characters, and a text over the limit is dropped whole rather than
  // cut, which could split a character.
  if (text.size() > kMaxRefusalText || !base::is_valid_utf8(text)) return std::nullopt;
  // In a mended body a U+FFFD the server really sent can't be told from a replacement, so it is
  // dropped too; in a body that was valid from the start it is kept.
  if (mended && text.find(kReplacement) != std::string::npos) return std::nullopt;
  return text;
}

// Each text falls back on its own: status 503 with the body {} gives the code "http_503" and the
// message "HTTP 503", while a usable "error" beside a missing "message" keeps the code and only
// fills in the message.
AccountError refusal(const json& answer, std::uint16_t status, bool mended) {
  return AccountError::refused(refusal_text(answer, "error", mended).value_or("http_" + std::to_string(status)),
                               refusal_text(answer, "message", mended).value_or(status_text(status)));
}

AccountError unexpected_member(std::string_view name, std::string_view wanted) {
  return AccountError::unexpected("\"" + std::string(name) + "\" is missing or not " + std::string(wanted));
}

// The pointer refers into `answer`, which must outlive it. The readers return copies, so their
// results stay valid once the answer is gone.
AccountResult<const json*> object_of(const json& answer) {
  if (!answer.is_object()) return std::unexpected(AccountError::unexpected("the answer is not a JSON object"));
  return &answer;
}

// The member `name` of `object`, null when it is absent.
const json& member(const json& object, std::string_view name) {
  // Shared and static, so that the returned reference stays valid when the member is absent.
  // Callers therefore see an absent member and an explicit null as the same thing.
  static const json kNull;
  const auto found = object.find(name);
  return found == object.end() ? kNull : *found;
}

AccountResult<std::string> required_text(const json& object, std::string_view name) {
  const json& value = member(object, name);
  if (!value.is_string()) return std::unexpected(unexpected_member(name, "a text"));
  return value.get<std::string>();
}

// Absent or null gives an empty optional, but a value of another type is an error and not treated
// as absent. An empty string counts as present.
AccountResult<std::optional<std::string>> optional_text(const json& object, std::string_view name) {
  const json& value = member(object, name);
  if (value.is_null()) return std::optional<std::string>();
  if (!value.is_string()) return std::unexpected(unexpected_member(name, "a text"));
  return std::optional(value.get<std::string>());
}

// Adds the signed-in members to `extra`'s.
AccountResult<json> signed_in_with(const SessionKeys& keys, json extra) {
  auto body = TAVRO_TRY(account_signed_in_body(keys));
  // A member of `extra` with the same name would replace "credential" or "device", so callers must
  // not use those names.
  for (auto& [name, value] : extra.items()) body[name] = std::move(value);
  return body;
}

}  // namespace

AccountClient account_client_new(std::string_view base_url, std::string platform, std::string version,
                                 AccountClientOptions options) {
  while (!base_url.empty() && base_url.back() == '/') base_url.remove_suffix(1);
  // Trailing slashes are gone by now because the request paths begin with one. Error statuses must
  // not fail in the agent: account_answer_read needs their status and body to build the refusal.
  cloud::HttpAgent agent(
      {.total_timeout = options.time_limit, .error_statuses_fail = false, .roots = std::move(options.roots)});
  return AccountClient(std::string(base_url), std::move(platform), std::move(version), std::move(agent));
}

AccountResult<json> account_post(const AccountClient& client, std::string_view path, const json& body) {
  cloud::CloudRequest request =
      cloud::cloud_request(client.agent(), cloud::HttpMethod::Post, client.base_url() + std::string(path));
  cloud::request_header(request, "Content-Type", kAccountContentType);
  request.body = base::dump_json(body);  // compact, members in ascending byte order
  auto reply = cloud::request_read(request, kMaxAccountAnswer);
  // An oversized reply means the server did answer, so it is reported as an unexpected answer;
  // other failures to read count as transport errors.
  if (!reply && reply.error().kind == cloud::HttpError::Kind::TooLarge) {
    return std::unexpected(AccountError::unexpected(reply.error().display()));
  }
  if (!reply) return std::unexpected(AccountError::transport(reply.error().display()));
  return account_answer_read(reply->head.status, reply->body);
}

AccountResult<json> account_answer_read(std::uint16_t status, std::string_view body) {
  const bool success = status >= 200 && status <= 299;
  auto answer = cloud::json_text_parse(body);
  // Only refusals are mended. A success with broken bytes fails instead, since mending would pass
  // altered data on as real, and a body that is already valid UTF-8 would gain nothing from it.
  if (!answer && !success && !base::is_valid_utf8(body)) {
    // A refusal whose texts hold broken bytes is still a refusal: those texts count as absent.
    if (auto mended = cloud::json_text_parse(base::utf8_lossy(body))) {
      return std::unexpected(refusal(*mended, status, true));
    }
  }
  // Reached also when the mended body didn't parse; the message is then still that of the first
  // parse. An HTML page sent with status 502 ends up here as "HTTP 502: " and the parser's
  // message, not as a refusal.
  if (!answer) return std::unexpected(AccountError::unexpected(status_text(status) + ": " + answer.error().message));
  if (success) return std::move(*answer);
  return std::unexpected(refusal(*answer, status, false));
}

AccountResult<json> account_signed_in_body(const SessionKeys& keys) {
  if (!keys.credential) return std::unexpected(AccountError::not_signed_in());
  return json{{"credential", std::string(*keys.credential)}, {"device", std::string(keys.device)}};
}

AccountResult<Answer> sign_in_providers(const AccountClient& client) {
  return providers_read(TAVRO_TRY(account_post(client, "/v2/signin/providers", json::object())));
}

AccountResult<Answer> providers_read(const json& answer) {
  const json& object = *TAVRO_TRY(object_of(answer));
  const json& providers = member(object, "providers");
  Answer out;
  bool texts = providers.is_array();
  // Looping over a JSON value that is not a list is allowed: a string yields itself once and null
  // yields nothing. So `texts` starts from is_array and is tested again after the loop. An empty
  // list passes and gives no providers.
  for (const json& provider : providers) {
    if (!texts || !provider.is_string()) {
      texts = false;
      break;
    }
    out.providers.push_back(provider.get<std::string>());
  }
  if (!texts) return std::unexpected(unexpected_member("providers", "a list of texts"));
  return out;
}

AccountResult<SignedIn> sign_in_redeem(const AccountClient& client, std::string_view code, std::string_view verifier,
                                       std::string_view device) {
  const json body{{"code", std::string(code)},
                  {"device", std::string(device)},
                  {"platform", client.platform()},
                  {"verifier", std::string(verifier)},
                  {"version", client.version()}};
  return signed_in_read(TAVRO_TRY(account_post(client, "/v2/signin/redeem", body)));
}

AccountResult<SignedIn> signed_in_read(const json& answer) {
  const json& object = *TAVRO_TRY(object_of(answer));
  SignedIn out;
  out.email = TAVRO_TRY(required_text(object, "email"));
  out.credential = TAVRO_TRY(required_text(object, "credential"));
  return out;
}

// The answer's members are ignored, but a success must still carry a body that parses as JSON, or
// this returns an error.
AccountResult<void> sign_out_remote(const AccountClient& client, const SessionKeys& keys) {
  const json body = TAVRO_TRY(account_signed_in_body(keys));
  (void)TAVRO_TRY(account_post(client, "/v2/signout", body));
  return {};
}

AccountResult<TeamGlossary> team_glossary_fetch(const AccountClient& client, const SessionKeys& keys,
                                                std::optional<std::string_view> known_version) {
  // Without a known version the member is sent as null, not left out.
  const json body =
      TAVRO_TRY(signed_in_with(keys, {{"version", known_version ? json(std::string(*known_version)) : json()}}));
  return team_glossary_read(TAVRO_TRY(account_post(client, "/v2/glossary", body)));
}

AccountResult<TeamGlossary> team_glossary_read(const json& answer) {
  const json& object = *TAVRO_TRY(object_of(answer));
  TeamGlossary out;
  out.version = TAVRO_TRY(required_text(object, "version"));
  out.glossary = TAVRO_TRY(optional_text(object, "glossary"));
  return out;
}

AccountResult<LanCertificate> lan_certificate_request(const AccountClient& client, const SessionKeys& keys,
                                                      std::optional<std::span<const std::uint8_t>> request) {
  json extra = json::object();
  // Unlike the glossary's version, "csr" is left out altogether when there is no request.
  if (request) extra["csr"] = base::base64url_encode(*request);
  const json body = TAVRO_TRY(signed_in_with(keys, std::move(extra)));
  return lan_certificate_read(TAVRO_TRY(account_post(client, "/v2/lan/certificate", body)));
}

AccountResult<LanCertificate> lan_certificate_read(const json& answer) {
  const json& object = *TAVRO_TRY(object_of(answer));
  LanCertificate out;
  out.status = TAVRO_TRY(required_text(object, "status"));
  out.certificate = TAVRO_TRY(optional_text(object, "certificate"));
  // Absent or null leaves retry_after as LanCertificate sets it; a present value that
  // json_unsigned rejects fails the whole answer, even if the status and certificate were fine.
  if (const json& retry = member(object, "retry_after"); !retry.is_null()) {
    const auto seconds = base::json_unsigned(retry);
    if (!seconds) return std::unexpected(unexpected_member("retry_after", "a whole number from 0"));
    out.retry_after = *seconds;
  }
  return out;
}

AccountResult<std::string> lan_name_register(const AccountClient& client, const SessionKeys& keys,
                                             std::uint32_t address) {
  const json body = TAVRO_TRY(signed_in_with(keys, {{"address", ipv4_dotted(address)}}));
  return lan_name_read(TAVRO_TRY(account_post(client, "/v2/lan/name", body)));
}

AccountResult<std::string> lan_name_read(const json& answer) {
  const json& name = answer.is_object() ? member(answer, "name") : answer;
  // The object check is repeated because `name` is the answer itself when that is no object, and a
  // bare JSON string would otherwise pass as a name.
  if (!answer.is_object() || !name.is_string()) return std::unexpected(AccountError::unexpected("no name"));
  return name.get<std::string>();
}

AccountResult<void> crash_report_upload(const AccountClient& client, std::string_view report) {
  const json body{{"platform", client.platform()}, {"report", std::string(report)}, {"version", client.version()}};
  (void)TAVRO_TRY(account_post(client, "/v2/crash-report", body));
  return {};
}

AccountResult<std::uint64_t> improve_upload(const AccountClient& client, const json& batch) {
  return count_read(TAVRO_TRY(account_post(client, "/v2/improve", batch)), "stored");
}

AccountResult<std::uint64_t> improve_delete_remote(const AccountClient& client, std::string_view contributor) {
  return count_read(TAVRO_TRY(account_post(client, "/v2/improve/delete", {{"contributor", std::string(contributor)}})),
                    "deleted");
}

AccountResult<bool> usage_upload(const AccountClient& client, const json& summary) {
  return usage_counted_read(TAVRO_TRY(account_post(client, "/v1/usage", summary)));
}

// Only an explicit false gives false; an answer without a boolean "counted" still reads as
// counted.
bool usage_counted_read(const json& answer) {
  if (!answer.is_object()) return true;
  const json& counted = member(answer, "counted");
  return counted.is_boolean() ? counted.get<bool>() : true;
}

AccountResult<std::uint64_t> count_read(const json& answer, std::string_view name) {
  const auto count = answer.is_object() ? base::json_unsigned(member(answer, name)) : std::nullopt;
  // Tests for presence, not value: {"stored": 0} is a valid count of 0.
  if (!count) return std::unexpected(AccountError::unexpected(std::string(kNoCount)));
  return *count;
}

// The highest byte comes first, so 0x0A000102 gives the parts 10, 0, 1 and 2. A value with its
// bytes in the opposite order would come out reversed.
std::string ipv4_dotted(std::uint32_t address) {
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
         std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

}  // namespace tavro::account
