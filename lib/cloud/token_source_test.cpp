/*
 * Runs a TokenSource against a local fake server and checks both sides of one fetch: the request
 * it sends and the grant or error it returns. The fixture builds settings that point at that
 * server, and each test either scripts a single raw answer or installs the fake token service,
 * which checks credentials and purpose itself. Sources are made anew for each fetch, so no test
 * relies on state kept in a source. Failures are compared as display text, because later code
 * derives a short failure word from that text.
 */
#include "cloud/token_source.h"

#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cloud/cloud_translators.h"
#include "fakes/cloud/fake_token_service.h"
#include "fakes/cloud/server_fixture.h"

namespace tavro::cloud {
namespace {

using fakes::HttpAnswer;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// The credential and the device are two distinctive texts, so that finding either of them in an
// error message can only mean that it leaked there.
constexpr std::string_view kTokenSourceCredential = "cred-S3CRET-7781";
constexpr std::string_view kTokenSourceDevice = "device-S3CRET-0013";

class TokenSourceTest : public fakes::ServerFixture {
 protected:
  // Valid settings for the fixture's server. Tests copy them and change one field, so a failure
  // can be put down to that field alone.
  TokenServiceSettings settings() const {
    return {.base_url = base_url(),
            .credential = std::string(kTokenSourceCredential),
            .device = std::string(kTokenSourceDevice),
            .roots = roots()};
  }
  std::shared_ptr<TokenSource> source(TokenPurpose purpose = TokenPurpose::Translation) {
    return token_source_new(settings(), purpose, clock);
  }
  // fetch_answer: the grant (or failure) of one fetch whose answer is `answer`.
  TokenResult fetch_answer(HttpAnswer answer) {
    // The answer has to be in place before the fetch starts, since the fetch sends its request at
    // once.
    server().answer(std::string(kTokenPath), std::move(answer));
    return source()->fetch();
  }
};

TEST_F(TokenSourceTest, AsksWithItsCredentialsInHeadersAndReadsTheGrant) {
  // Every field is set, the optional ones too, so the equality check below would notice any field
  // that the reader drops.
  const VertexToken grant{.token = "tok-1",
                          .model = "gemini-flash-lite-latest",
                          .endpoint = "https://vertex.example/v1/projects/p/models/gemini-flash-lite-latest",
                          .safety_identifier = "user-42",
                          .thinking = {GrantThinking::Kind::Budget, 512},
                          .lifetime = 3600};
  fakes::FakeTokenService service =
      fakes::serve_token_service(server(), {.credential = std::string(kTokenSourceCredential),
                                            .device = std::string(kTokenSourceDevice),
                                            .grants = {grant}});
  TokenServiceSettings with = settings();
  // Two extra slashes at the end of the base address must not reach the request: the target
  // checked below is still "/v2/cloud/token".
  with.base_url += "//";
  EXPECT_EQ(token_source_new(with, TokenPurpose::Translation, clock)->fetch(), grant);
  EXPECT_EQ(service.fetches(), 1u);

  const auto requests = server().requests();
  // An ASSERT, because the lines below index the first request and would read past the end of an
  // empty list.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/v2/cloud/token");
  EXPECT_EQ(requests[0].header("authorization"), "Bearer " + std::string(kTokenSourceCredential));
  EXPECT_EQ(requests[0].header("x-tavro-device"), kTokenSourceDevice);
  // The body is compared byte for byte, so this also fixes its layout: two spaces of indentation
  // and no line break at the end.
  EXPECT_EQ(requests[0].body, "{\n  \"purpose\": \"translation\"\n}");

  // The same service gives recognition its grants when asked for them; another purpose is refused.
  fakes::serve_token_service(server(), {.credential = std::string(kTokenSourceCredential),
                                        .device = std::string(kTokenSourceDevice),
                                        .purpose = TokenPurpose::Recognition,
                                        .grants = {grant}});
  EXPECT_EQ(source(TokenPurpose::Recognition)->fetch(), grant);
  EXPECT_EQ(server().requests().back().body, "{\n  \"purpose\": \"recognition\"\n}");
  // The service now serves recognition only, so a request for translation gets HTTP 400. The
  // credentials are still right, which sets this case apart from the 401 of wrong ones.
  auto refused = source(TokenPurpose::Translation)->fetch();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().display(), "translation request: token source: HTTP 400");
}

TEST_F(TokenSourceTest, ReadsEveryFieldOfTheAnswerStrictly) {
  // The three required members without their braces, so that a case can append optional members
  // and then close the object itself.
  const std::string base = R"("token":"t","model":"m","lifetime":60)";
  struct Case {
    std::string name;
    std::string body;
    std::optional<VertexToken> grant;  // none: a failure
    // The expected message without its common prefix, which the loop adds; empty where a grant is
    // expected.
    std::string error;
  };
  // The number cases sit on the edges of their types. A budget has 32 bits: 4294967295 is taken
  // and 4294967296 is refused. A lifetime has 64 bits, but one that is too large becomes the
  // maximum instead of failing, while negative, fractional or quoted ones are refused. A null
  // optional member counts as absent, whereas an empty text is kept as a value. In the last case
  // the padding alone is kMaxTokenAnswer bytes long, so the body as a whole must exceed the limit.
  const std::vector<Case> cases = {
      {"the least answer", "{" + base + "}", VertexToken{.token = "t", .model = "m", .lifetime = 60}, ""},
      {"nulls and unknown members",
       "{" + base + R"(,"endpoint":null,"safety_identifier":null,"thinking":null,"region":"eu"})",
       VertexToken{.token = "t", .model = "m", .lifetime = 60}, ""},
      {"an empty endpoint and identifier are texts", "{" + base + R"(,"endpoint":"","safety_identifier":""})",
       VertexToken{.token = "t", .model = "m", .endpoint = "", .safety_identifier = "", .lifetime = 60}, ""},
      {"thinking off", "{" + base + R"(,"thinking":"off"})",
       VertexToken{.token = "t", .model = "m", .thinking = {GrantThinking::Kind::Off, 0}, .lifetime = 60}, ""},
      {"the largest budget", "{" + base + R"(,"thinking":4294967295})",
       VertexToken{.token = "t", .model = "m", .thinking = {GrantThinking::Kind::Budget, 4294967295u}, .lifetime = 60},
       ""},
      {"the largest lifetime", R"({"token":"t","model":"m","lifetime":18446744073709551615})",
       VertexToken{.token = "t", .model = "m", .lifetime = std::numeric_limits<std::uint64_t>::max()}, ""},
      {"a lifetime beyond the range saturates", R"({"token":"t","model":"m","lifetime":1e300})",
       VertexToken{.token = "t", .model = "m", .lifetime = std::numeric_limits<std::uint64_t>::max()}, ""},
      {"a lifetime beyond the range written out",
       R"({"token":"t","model":"m","lifetime":123456789012345678901234567890})",
       VertexToken{.token = "t", .model = "m", .lifetime = std::numeric_limits<std::uint64_t>::max()}, ""},
      {"no token", R"({"model":"m","lifetime":60})", std::nullopt, "the answer's token is missing or not valid"},
      {"a token that is a number", R"({"token":7,"model":"m","lifetime":60})", std::nullopt,
       "the answer's token is missing or not valid"},
      {"no model", R"({"token":"t","lifetime":60})", std::nullopt, "the answer's model is missing or not valid"},
      {"no lifetime", R"({"token":"t","model":"m"})", std::nullopt, "the answer's lifetime is missing or not valid"},
      {"a negative lifetime", R"({"token":"t","model":"m","lifetime":-1})", std::nullopt,
       "the answer's lifetime is missing or not valid"},
      {"a fractional lifetime", R"({"token":"t","model":"m","lifetime":1.5})", std::nullopt,
       "the answer's lifetime is missing or not valid"},
      {"a lifetime as text", R"({"token":"t","model":"m","lifetime":"60"})", std::nullopt,
       "the answer's lifetime is missing or not valid"},
      {"an endpoint that is a list", "{" + base + R"(,"endpoint":["https://x"]})", std::nullopt,
       "the answer's endpoint is missing or not valid"},
      {"an identifier that is a number", "{" + base + R"(,"safety_identifier":5})", std::nullopt,
       "the answer's safety_identifier is missing or not valid"},
      {"thinking on", "{" + base + R"(,"thinking":"on"})", std::nullopt,
       "the answer's thinking is missing or not valid"},
      {"a budget past 32 bits", "{" + base + R"(,"thinking":4294967296})", std::nullopt,
       "the answer's thinking is missing or not valid"},
      {"a negative budget", "{" + base + R"(,"thinking":-1})", std::nullopt,
       "the answer's thinking is missing or not valid"},
      {"a list", R"([{"token":"t"}])", std::nullopt, "the answer is not a JSON object"},
      {"not JSON", "token=t", std::nullopt, "the JSON text is not valid"},
      {"two JSON texts", "{" + base + "} {}", std::nullopt, "the JSON text is not valid"},
      {"too large", "{" + base + R"(,"pad":")" + std::string(kMaxTokenAnswer, 'x') + "\"}", std::nullopt,
       "the reply's body is larger than 65536 bytes"},
  };
  for (const Case& c : cases) {
    auto grant = fetch_answer({.status = 200, .body = c.body});
    if (c.grant) {
      // An ASSERT, since the next line dereferences the grant. The error is only read for the
      // message when the check has failed, which is when there is one.
      ASSERT_TRUE(grant) << c.name << ": " << grant.error().display();
      EXPECT_EQ(*grant, *c.grant) << c.name;
    } else {
      ASSERT_FALSE(grant) << c.name;
      EXPECT_EQ(grant.error().display(), "translation request: token source: " + c.error) << c.name;
    }
  }
}

TEST_F(TokenSourceTest, EveryFailureCarriesTheMarkerAndNoCredential) {
  std::vector<std::string> texts;
  // Keeps the text of a failed fetch. A fetch that succeeds is reported here and adds no text, so
  // the count checked later comes out short.
  auto collect = [&](TokenResult grant) {
    EXPECT_FALSE(grant);
    if (!grant) texts.push_back(grant.error().display());
  };
  // Sent back by the server in bodies and in a header line, so an error that quoted any part of
  // the answer would show one of the two texts.
  const std::string secrets = std::string(kTokenSourceCredential) + std::string(kTokenSourceDevice);
  collect(fetch_answer({.status = 403, .body = secrets}));
  collect(fetch_answer({.status = 503, .pieces = {{0ms, secrets}, {60s, "never"}}}));  // its body is not read
  // The JSON text breaks off inside a string that holds the secrets, which would expose a parser
  // message that quotes its input.
  collect(fetch_answer({.status = 200, .body = "{\"token\":\"" + secrets}));
  collect(fetch_answer({.drop = true}));
  collect(fetch_answer({.raw = "HTTP/1.1 200 OK\r\n" + secrets + "\r\n\r\n"}));
  TokenServiceSettings plain = settings();
  // The same server under an http address; the expected error is about the scheme, not about a
  // failed connection.
  plain.base_url = server().url("http", "");
  TokenServiceSettings broken = settings();
  // A line break inside a header value could end the header early, so the source must refuse the
  // value.
  broken.credential += "\n";
  TokenServiceSettings nobody = settings();
  // Expects no listener on this local port, so this fetch fails without any HTTP status.
  nobody.base_url = "https://127.0.0.1:1";
  TokenServiceSettings control = settings();
  control.device = "\x01" + control.device;
  for (const TokenServiceSettings& with : {plain, broken, nobody, control}) {
    collect(token_source_new(with, TokenPurpose::Translation, clock)->fetch());
  }
  // Wrong credentials: the service refuses them.
  fakes::serve_token_service(server(),
                             {.credential = "other", .device = std::string(kTokenSourceDevice), .grants = {{}}});
  // This source has the usual credential while the service now expects "other", hence the 401 in
  // the last text.
  collect(source()->fetch());

  // Five scripted answers, four altered settings and one refused credential make ten. The indices
  // below follow that order, so the test stops here if one is absent.
  ASSERT_EQ(texts.size(), 10u);
  EXPECT_EQ(texts[0], "translation request: token source: HTTP 403");
  EXPECT_EQ(texts[1], "translation request: token source: HTTP 503");
  EXPECT_EQ(texts[5], "translation request: token source: the address is not https");
  EXPECT_EQ(texts[6], "translation request: token source: a header value holds a control character");
  EXPECT_EQ(texts[9], "translation request: token source: HTTP 401");
  for (const std::string& text : texts) {
    EXPECT_THAT(text, StartsWith("translation request: token source: "));
    EXPECT_THAT(text, Not(HasSubstr(kTokenSourceCredential))) << text;
    EXPECT_THAT(text, Not(HasSubstr(kTokenSourceDevice))) << text;
    EXPECT_THAT(cloud_failure_word(text), StartsWith("token")) << text;
  }
  // A failure with an HTTP status carries it in its word. The unreachable server at index 7 gave
  // no status, so its word is plain "token".
  EXPECT_EQ(cloud_failure_word(texts[0]), "token-http-403");
  EXPECT_EQ(cloud_failure_word(texts[7]), "token");
}

}  // namespace
}  // namespace tavro::cloud
