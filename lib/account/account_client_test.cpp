#include "account/account_client.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "account/testing/account_error_text.h"
#include "cloud/testing/agent_inside.h"
#include "fakes/cloud/server_fixture.h"

namespace tavro::account {
namespace {

using cloud::fakes::HttpAnswer;
using nlohmann::json;
using Kind = AccountError::Kind;

class AccountClientTest : public cloud::fakes::ServerFixture {
 protected:
  AccountClient client(std::string base = {}) const {
    return account_client_new(base.empty() ? base_url() : base, "linux", "0.1.6", {.roots = roots()});
  }
  std::string body_sent(std::size_t at = 0) const { return server().requests().at(at).body; }
};

constexpr std::string_view kCredential = "secret-credential";
constexpr std::string_view kDevice = "00112233445566778899aabbccddeeff";
const SessionKeys kSignedIn{.credential = kCredential, .device = kDevice};

// What one answer to the usage upload (any path would do) becomes.
struct AnswerCase {
  std::string name;
  HttpAnswer answer;
  Kind kind;
  std::string code;  // Refused
  std::string text;  // Refused: the message; Unexpected: the start of the text
};

TEST_F(AccountClientTest, AnswersBecomeResultsOrErrors) {
  const std::string long_text(kMaxRefusalText + 1, 'a');
  const std::vector<AnswerCase> cases = {
      {"empty 200", {.status = 200, .body = ""}, Kind::Unexpected, "", "HTTP 200: "},
      {"html 500", {.status = 500, .body = "<html>oops</html>"}, Kind::Unexpected, "", "HTTP 500: "},
      {"refused with words", {.status = 403, .body = R"({"error":"x","message":"y"})"}, Kind::Refused, "x", "y"},
      {"refused without words", {.status = 404, .body = "{}"}, Kind::Refused, "http_404", "HTTP 404"},
      {"numeric error", {.status = 429, .body = R"({"error":7,"message":"slow"})"}, Kind::Refused, "http_429", "slow"},
      {"refusal not an object", {.status = 400, .body = "[1]"}, Kind::Refused, "http_400", "HTTP 400"},
      {"overlong words",
       {.status = 401, .body = json{{"error", long_text}, {"message", long_text}}.dump()},
       Kind::Refused,
       "http_401",
       "HTTP 401"},
      {"words not UTF-8",
       {.status = 401, .body = "{\"error\":\"\xff\",\"message\":\"\xfe\"}"},
       Kind::Refused,
       "http_401",
       "HTTP 401"},
      {"one word not UTF-8",
       {.status = 403, .body = "{\"error\":\"x\xff\",\"message\":\"fine\"}"},
       Kind::Refused,
       "http_403",
       "fine"},
      {"success not UTF-8", {.status = 200, .body = "{\"stored\":\"\xff\"}"}, Kind::Unexpected, "", "HTTP 200: "},
      {"broken refusal not JSON", {.status = 500, .body = "<p>\xff</p>"}, Kind::Unexpected, "", "HTTP 500: "},
      {"redirect",
       {.status = 302, .headers = {{"Location", "https://elsewhere.example/"}}, .body = "{}"},
       Kind::Refused,
       "http_302",
       "HTTP 302"},
      {"redirect without JSON", {.status = 301, .body = ""}, Kind::Unexpected, "", "HTTP 301: "},
      {"over 4 MiB",
       {.status = 200, .body = "\"" + std::string(kMaxAccountAnswer, 'a') + "\""},
       Kind::Unexpected,
       "",
       "the reply's body is larger"},
      {"dropped", {.drop = true}, Kind::Transport, "", ""},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    server().answer("/v1/usage", c.answer);
    const auto result = usage_upload(client(), json::object());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, c.kind);
    if (c.kind == Kind::Refused) {
      EXPECT_EQ(result.error().code, c.code);
      EXPECT_EQ(result.error().text, c.text);
      EXPECT_EQ(testing::account_error_text(result.error()), c.text);
    } else {
      EXPECT_TRUE(result.error().text.starts_with(c.text)) << result.error().text;
    }
  }
}

TEST_F(AccountClientTest, EndpointsReadTheirAnswers) {
  const auto answer = [&](const std::string& path, std::string body) {
    server().answer(path, {.status = 200, .body = std::move(body)});
  };
  const AccountClient c = client();

  answer("/v1/usage", "{}");
  EXPECT_EQ(usage_upload(c, {{"id", "x"}}), true);
  answer("/v1/usage", R"({"counted":false})");
  EXPECT_EQ(usage_upload(c, {{"id", "x"}}), false);
  answer("/v1/usage", R"({"counted":"no"})");
  EXPECT_EQ(usage_upload(c, {{"id", "x"}}), true);

  for (const std::string bad : {R"({"stored":2.0})", R"({"stored":-1})", R"({"stored":1e2})", R"({})", "3", R"([])"}) {
    SCOPED_TRACE(bad);
    answer("/v2/improve", bad);
    const auto stored = improve_upload(c, json::object());
    ASSERT_FALSE(stored);
    EXPECT_EQ(stored.error(), AccountError::unexpected("no count"));
  }
  answer("/v2/improve", R"({"stored":3})");
  EXPECT_EQ(improve_upload(c, json::object()), 3u);
  answer("/v2/improve/delete", R"({"deleted":0,"deleted":5})");  // the last one counts
  EXPECT_EQ(improve_delete_remote(c, "abc"), 5u);

  answer("/v2/signin/providers", R"({"providers":[]})");
  EXPECT_EQ(sign_in_providers(c), Answer{});
  answer("/v2/signin/providers", R"({"providers":["google","apple"],"other":1})");
  EXPECT_EQ(sign_in_providers(c), (Answer{{"google", "apple"}}));
  for (const std::string bad : {R"({})", R"({"providers":"google"})", R"({"providers":[1]})", R"("x")", "null"}) {
    SCOPED_TRACE(bad);
    answer("/v2/signin/providers", bad);
    const auto providers = sign_in_providers(c);
    ASSERT_FALSE(providers);
    EXPECT_EQ(providers.error().kind, Kind::Unexpected);
  }

  answer("/v2/signin/redeem", R"({"email":"a@b.c","credential":" "})");  // a blank credential is the caller's to refuse
  EXPECT_EQ(sign_in_redeem(c, "code", "verifier", kDevice), (SignedIn{"a@b.c", " "}));
  answer("/v2/signin/redeem", R"({"email":"a@b.c"})");
  EXPECT_FALSE(sign_in_redeem(c, "code", "verifier", kDevice));

  answer("/v2/glossary", R"({"version":"7","glossary":null})");
  EXPECT_EQ(team_glossary_fetch(c, kSignedIn, std::nullopt), (TeamGlossary{"7", std::nullopt}));
  answer("/v2/glossary", R"({"version":"8","glossary":"a=b"})");
  EXPECT_EQ(team_glossary_fetch(c, kSignedIn, "7"), (TeamGlossary{"8", "a=b"}));
  answer("/v2/glossary", R"({"version":8})");
  EXPECT_FALSE(team_glossary_fetch(c, kSignedIn, "7"));

  answer("/v2/lan/certificate", R"({"status":"pending"})");
  EXPECT_EQ(lan_certificate_request(c, kSignedIn, std::nullopt),
            (LanCertificate{"pending", std::nullopt, std::nullopt}));
  answer("/v2/lan/certificate", R"({"status":"ok","certificate":"PEM","retry_after":30})");
  EXPECT_EQ(lan_certificate_request(c, kSignedIn, std::nullopt), (LanCertificate{"ok", "PEM", 30}));
  answer("/v2/lan/certificate", R"({"status":"wait","retry_after":-5})");
  const auto negative = lan_certificate_request(c, kSignedIn, std::nullopt);
  ASSERT_FALSE(negative);
  EXPECT_EQ(negative.error().kind, Kind::Unexpected);

  answer("/v2/lan/name", R"({"name":"desk-7.lan.example"})");
  EXPECT_EQ(lan_name_register(c, kSignedIn, 0xC0A80105), "desk-7.lan.example");
  answer("/v2/lan/name", R"({"name":7})");
  EXPECT_EQ(lan_name_register(c, kSignedIn, 0xC0A80105).error(), AccountError::unexpected("no name"));

  for (const std::string body : {"", "not json"}) {  // the content is not read, but it must be JSON
    answer("/v2/signout", body);
    EXPECT_EQ(sign_out_remote(c, kSignedIn).error().kind, Kind::Unexpected);
    answer("/v2/crash-report", body);
    EXPECT_EQ(crash_report_upload(c, "report").error().kind, Kind::Unexpected);
  }
  answer("/v2/signout", "[]");
  EXPECT_TRUE(sign_out_remote(c, kSignedIn));
  answer("/v2/crash-report", "null");
  EXPECT_TRUE(crash_report_upload(c, "report"));
}

// The exact bytes on the wire: compact JSON, members in byte order, the one content type.
TEST_F(AccountClientTest, BodiesAreCompactAndSorted) {
  for (const std::string path :
       {"/v2/signin/providers", "/v2/signin/redeem", "/v2/signout", "/v2/glossary", "/v2/lan/certificate",
        "/v2/lan/name", "/v2/crash-report", "/v2/improve", "/v2/improve/delete", "/v1/usage"}) {
    server().answer(path, {.status = 200,
                           .body = R"({"providers":[],"email":"e","credential":"c","version":"1",)"
                                   R"("status":"s","name":"n","stored":1,"deleted":1})"});
  }
  const AccountClient c = client();
  const std::vector<std::uint8_t> csr = {0xFB, 0xFF, 0x00, 0x3E};
  ASSERT_TRUE(sign_in_providers(c));
  ASSERT_TRUE(sign_in_redeem(c, "the-code", "the-verifier", kDevice));
  ASSERT_TRUE(sign_out_remote(c, kSignedIn));
  ASSERT_TRUE(team_glossary_fetch(c, kSignedIn, std::nullopt));
  ASSERT_TRUE(team_glossary_fetch(c, kSignedIn, "v3"));
  ASSERT_TRUE(lan_certificate_request(c, kSignedIn, std::nullopt));
  ASSERT_TRUE(lan_certificate_request(c, kSignedIn, std::span<const std::uint8_t>(csr)));
  ASSERT_TRUE(lan_name_register(c, kSignedIn, 0x0A000001));
  ASSERT_TRUE(crash_report_upload(c, "line\n"));
  ASSERT_TRUE(improve_upload(c, {{"z", 1}, {"a", {{"y", true}, {"b", nullptr}}}}));
  ASSERT_TRUE(improve_delete_remote(c, "contrib"));
  ASSERT_TRUE(usage_upload(c, {{"platform", "linux"}, {"id", "u"}}));

  const std::string creds = R"("credential":"secret-credential","device":"00112233445566778899aabbccddeeff")";
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"/v2/signin/providers", "{}"},
      {"/v2/signin/redeem", R"({"code":"the-code","device":"00112233445566778899aabbccddeeff","platform":"linux",)"
                            R"("verifier":"the-verifier","version":"0.1.6"})"},
      {"/v2/signout", "{" + creds + "}"},
      {"/v2/glossary", "{" + creds + R"(,"version":null})"},
      {"/v2/glossary", "{" + creds + R"(,"version":"v3"})"},
      {"/v2/lan/certificate", "{" + creds + "}"},
      {"/v2/lan/certificate",
       R"({"credential":"secret-credential","csr":"-_8APg","device":"00112233445566778899aabbccddeeff"})"},
      {"/v2/lan/name", R"({"address":"10.0.0.1",)" + creds + "}"},
      {"/v2/crash-report", R"({"platform":"linux","report":"line\n","version":"0.1.6"})"},
      {"/v2/improve", R"({"a":{"b":null,"y":true},"z":1})"},
      {"/v2/improve/delete", R"({"contributor":"contrib"})"},
      {"/v1/usage", R"({"id":"u","platform":"linux"})"},
  };
  const auto requests = server().requests();
  ASSERT_EQ(requests.size(), expected.size());
  for (std::size_t at = 0; at < expected.size(); ++at) {
    SCOPED_TRACE(expected[at].first);
    EXPECT_EQ(requests[at].method, "POST");
    EXPECT_EQ(requests[at].target, expected[at].first);
    EXPECT_EQ(requests[at].body, expected[at].second);
    EXPECT_EQ(requests[at].header("content-type"), kAccountContentType);
    EXPECT_FALSE(requests[at].has_header("authorization"));
  }
}

TEST_F(AccountClientTest, SignedInCallsWithoutACredentialSendNothing) {
  const AccountClient c = client();
  const SessionKeys none{.credential = std::nullopt, .device = kDevice};
  EXPECT_EQ(account_signed_in_body(none).error(), AccountError::not_signed_in());
  EXPECT_EQ(sign_out_remote(c, none).error(), AccountError::not_signed_in());
  EXPECT_EQ(team_glossary_fetch(c, none, "1").error(), AccountError::not_signed_in());
  EXPECT_EQ(lan_certificate_request(c, none, std::nullopt).error(), AccountError::not_signed_in());
  EXPECT_EQ(lan_name_register(c, none, 1).error(), AccountError::not_signed_in());
  EXPECT_EQ(testing::account_error_text(AccountError::not_signed_in()), "not signed in");
  EXPECT_TRUE(server().requests().empty());
}

TEST_F(AccountClientTest, TrailingSlashesAreDropped) {
  server().answer("/v2/signin/providers", {.status = 200, .body = R"({"providers":[]})"});
  for (const std::string suffix : {"", "/", "//"}) {
    const AccountClient c = client(base_url() + suffix);
    EXPECT_EQ(c.base_url(), base_url());
    EXPECT_TRUE(sign_in_providers(c)) << suffix;
  }
  for (const auto& request : server().requests()) EXPECT_EQ(request.target, "/v2/signin/providers");
  EXPECT_EQ(account_client_new("///", "linux", "1").base_url(), "");
}

TEST_F(AccountClientTest, TheAgentHasTheAccountSettings) {
  const AccountClient c = client();
  EXPECT_EQ(cloud::testing::agent_options(c.agent()).total_timeout, kAccountTimeLimit);
  EXPECT_FALSE(cloud::testing::agent_options(c.agent()).error_statuses_fail);
  EXPECT_EQ(c.platform(), "linux");
  EXPECT_EQ(c.version(), "0.1.6");
}

TEST_F(AccountClientTest, NoAnswerIsTransport) {
  // A server slower than the time limit (shortened here: the limit is the HTTP client's own, in real time).
  server().answer("/v1/usage", {.stall = true});
  const AccountClient slow = account_client_new(base_url(), "linux", "0.1.6",
                                                {.roots = roots(), .time_limit = std::chrono::milliseconds(300)});
  const auto stalled = usage_upload(slow, json::object());
  ASSERT_FALSE(stalled);
  EXPECT_EQ(stalled.error().kind, Kind::Transport);
  EXPECT_TRUE(testing::account_error_text(stalled.error()).starts_with("the account service could not be reached: "));

  // TLS that the built-in roots do not trust, and certificates the test CA does not vouch for.
  server().answer("/v1/usage", {.status = 200, .body = "{}"});
  const AccountClient untrusting = account_client_new(base_url(), "linux", "0.1.6");
  EXPECT_EQ(usage_upload(untrusting, json::object()).error().kind, Kind::Transport);
  auto certificates = cloud::fakes::test_certificates();
  ASSERT_TRUE(certificates);
  for (const auto& leaf : {certificates->other_name, certificates->expired, certificates->untrusted}) {
    auto other = cloud::fakes::started_server({.certificate = leaf});
    ASSERT_NE(other, nullptr);
    other->answer("/v1/usage", {.status = 200, .body = "{}"});
    const auto result = usage_upload(client(other->url("https", "")), json::object());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, Kind::Transport);
    EXPECT_EQ(result.error().text.find(kCredential), std::string::npos);
  }
  // Nothing listens.
  const std::string closed = "https://127.0.0.1:" + std::to_string(server().port());
  server().stop();
  EXPECT_EQ(usage_upload(client(closed), json::object()).error().kind, Kind::Transport);
}

TEST(AccountWire, DottedAddresses) {
  EXPECT_EQ(ipv4_dotted(0), "0.0.0.0");
  EXPECT_EQ(ipv4_dotted(0xC0A80001), "192.168.0.1");
  EXPECT_EQ(ipv4_dotted(0xFFFFFFFF), "255.255.255.255");
}

}  // namespace
}  // namespace tavro::account
