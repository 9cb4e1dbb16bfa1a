/*
 * Drives the Gemini client against a fake HTTPS server and a fake clock, checking what it sends,
 * when it sends again, how a stream arrives and what its failures say. A test loads answers for a
 * path into the server, makes a client, runs a call, then reads the requests the server recorded.
 * The pause between two attempts waits on the fake clock, so a test states how many pauses it
 * expects. Tests that need their own request count or a chosen port start another server.
 */
#include "cloud/gemini_client.h"

#include <chrono>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cloud/cloud_translators.h"
#include "cloud/event_stream.h"
#include "cloud/json_text.h"
#include "fakes/cloud/paced_call.h"
#include "fakes/cloud/server_fixture.h"

namespace tavro::cloud {
namespace {

using fakes::answer_json;
using fakes::HttpAnswer;
using fakes::PacedCall;
using fakes::sse_piece;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using translate::ChatMessage;
using translate::ChatRole;

// AFailedConnectionIsFollowedByASecondAttempt advances the clock by the same 800ms as a literal,
// so both have to change together.
constexpr base::Duration kPause = std::chrono::milliseconds(800);
// Searched for in request targets, request bodies and failure texts, so it must be a text that
// cannot turn up there by chance.
constexpr std::string_view kGeminiClientKey = "AIza-S3CRET-gemini-0042";
// Holds the default model's name: settings() sets no model, so a changed default would miss the
// answers loaded under this path.
const std::string kGeneratePath = "/v1beta/models/gemini-flash-lite-latest:generateContent";
// Has no query, because answers are loaded by path alone; the recorded target does carry
// "?alt=sse".
const std::string kStreamPath = "/v1beta/models/gemini-flash-lite-latest:streamGenerateContent";
// One turn of each kind: the system text goes to "systemInstruction", so "contents" holds only
// "Hello".
const std::vector<ChatMessage> kGeminiClientMessages = {{"Translate into Korean.", ChatRole::System},
                                                        {"Hello", ChatRole::User}};

class GeminiTest : public fakes::ServerFixture {
 protected:
  // Returned by value, so a test can change a field in its copy without touching another client.
  // The models and the timeout keep their defaults.
  GeminiSettings settings() const {
    return {.api_key = std::string(kGeminiClientKey), .base_url = base_url(), .roots = roots()};
  }

  // Only for settings that gemini_client_new accepts; tests of refused settings call it directly
  // and look at the error.
  GeminiClient client(GeminiSettings with) {
    auto made = gemini_client_new(std::move(with), clock);
    EXPECT_TRUE(made) << made.error().display();
    return std::move(*made);
  }
  GeminiClient client() { return client(settings()); }

  // generate: gemini_generate of kMessages on the client's model through `on` (the fixture's server when
  // null), its `pauses` pauses answered on the clock (paced_run).
  GenerateResult generate(const GeminiClient& with, int pauses = 0, fakes::FakeCloudServer* on = nullptr) {
    // `on` only chooses whose requests are counted. The call goes to the base_url inside `with`,
    // so a caller with its own server has to set both.
    fakes::FakeCloudServer& target = on != nullptr ? *on : server();
    return fakes::paced_run<GenerateResult>(
        clock, [&] { return gemini_generate(with, with.settings().model, kGeminiClientMessages, 300); }, pauses, kPause,
        [&] { return target.requests().size(); });
  }
};

TEST_F(GeminiTest, AClientIsMadeOnlyWithAKeyAndAnHttpsAddress) {
  struct Case {
    std::string name, key, base, error;
  };
  const std::vector<Case> cases = {
      {"a key of spaces", "   ", base_url(), "translation server: no API key"},
      {"no key", "", base_url(), "translation server: no API key"},
      {"a key of white space", "\t\u3000\n", base_url(), "translation server: no API key"},
      {"plain http", std::string(kGeminiClientKey), server().url("http", ""),
       "translation server: the service address is not https"},
      {"a websocket", std::string(kGeminiClientKey), server().url("wss", ""),
       "translation server: the service address is not https"},
      {"no scheme", std::string(kGeminiClientKey), "generativelanguage.googleapis.com",
       "translation server: the service address is not valid"},
      {"a blank inside", std::string(kGeminiClientKey), "https://exa mple.com",
       "translation server: the service address is not valid"},
  };
  for (const Case& c : cases) {
    GeminiSettings with = settings();
    with.api_key = c.key;
    with.base_url = c.base;
    auto made = gemini_client_new(with, clock);
    // ASSERT rather than EXPECT, because error() may not be read from a result that holds a
    // client.
    ASSERT_FALSE(made) << c.name;
    EXPECT_EQ(made.error().kind, translate::TranslationError::Kind::Server) << c.name;
    EXPECT_EQ(made.error().display(), c.error) << c.name;
    EXPECT_THAT(made.error().display(), Not(HasSubstr(kGeminiClientKey))) << c.name;
  }
  // Refusal happens before any connection is opened. This has to stand ahead of any call that
  // would reach the server.
  EXPECT_EQ(server().connections(), 0u);

  // This client is made but never used for a call, since its base_url is the real service.
  GeminiSettings defaults{.api_key = "k"};
  EXPECT_EQ(defaults.base_url, "https://generativelanguage.googleapis.com");
  GeminiClient made = client(defaults);
  EXPECT_EQ(made.settings().model, "gemini-flash-lite-latest");
  EXPECT_EQ(made.retranslate_model(), "gemini-flash-latest");
  GeminiSettings without_refinement = settings();
  // An empty optional means no second model at all; it does not fall back to the main model.
  without_refinement.retranslate_model.reset();
  EXPECT_EQ(client(without_refinement).retranslate_model(), std::nullopt);
}

TEST(GeminiBaseUrl, AnOverrideIsTrimmedOfWhiteSpaceAndTrailingSlashes) {
  EXPECT_EQ(gemini_base_url(""), kGeminiBaseUrl);
  EXPECT_EQ(gemini_base_url(" \t\n"), kGeminiBaseUrl);
  EXPECT_EQ(gemini_base_url(" https://proxy.example/// "), "https://proxy.example");
  EXPECT_EQ(gemini_base_url("https://proxy.example/gemini/"), "https://proxy.example/gemini");
  EXPECT_EQ(gemini_base_url("http://proxy.example"), "http://proxy.example");  // refused by gemini_client_new
}

TEST_F(GeminiTest, PostsTheBodyToTheModelsAddressWithTheKeyInItsHeader) {
  // The blanks around the text are there to show that the result comes back trimmed.
  server().answer(kGeneratePath, {.status = 200, .body = answer_json(" 안녕하세요 ")});
  server().answer("/v1beta/models/gemini-flash-latest:generateContent", {.status = 200, .body = answer_json("네")});
  const GeminiClient gemini = client();
  EXPECT_EQ(generate(gemini), "안녕하세요");
  // The model is an argument of the call, not taken from the settings, so the address and the
  // thinking budget both follow it. No pause is expected, so nothing has to advance the clock.
  EXPECT_EQ(gemini_generate(gemini, "gemini-flash-latest", kGeminiClientMessages, 77), "네");

  const auto requests = server().requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, kGeneratePath);
  EXPECT_EQ(requests[0].header("x-goog-api-key"), kGeminiClientKey);
  EXPECT_EQ(requests[0].header("content-type"), "application/json; charset=utf-8");
  // The budget is nullopt because the default model's name contains "lite"; the second request's
  // model does not, so its body carries budget 0.
  EXPECT_EQ(requests[0].body, json_text_pretty(generate_request_body(kGeminiClientMessages, std::nullopt, 300)));
  EXPECT_EQ(requests[1].target, "/v1beta/models/gemini-flash-latest:generateContent");
  EXPECT_EQ(requests[1].body, json_text_pretty(generate_request_body(kGeminiClientMessages, 0, 77)));
  // The key may travel in the header only, never in the address or the body.
  for (const auto& request : requests) EXPECT_THAT(request.target + request.body, Not(HasSubstr(kGeminiClientKey)));
}

TEST_F(GeminiTest, TheSecondAttemptFollowsAMissingReplyOrARetryStatusOnly) {
  // In the cases without a retry this stands second in the list: a wrong repeat would fetch it and
  // fail both the outcome and the request count.
  const HttpAnswer ok{.status = 200, .body = answer_json("OK")};
  struct Case {
    std::string name;
    std::vector<HttpAnswer> answers;
    // One less than `requests` in each case, as a pause stands only between two attempts.
    int pauses;
    std::size_t requests;
    std::string outcome;
  };
  // 429, 500, 503, 504 and a dropped connection lead to a second attempt; 401, 403, 404, 501 and
  // any 200 do not, even when the 200's body is useless. The second attempt is the last, and its
  // result is the one reported: 504 then 401 gives "HTTP 401". The body sent 60s late shows that a
  // refused reply is given up without waiting for its end.
  const std::vector<Case> cases = {
      {"200", {ok}, 0, 1, "OK"},
      {"401 at once", {{.status = 401}, ok}, 0, 1, "translation request: HTTP 401"},
      {"403 at once", {{.status = 403}, ok}, 0, 1, "translation request: HTTP 403"},
      {"404 at once", {{.status = 404}, ok}, 0, 1, "translation request: HTTP 404"},
      {"501 is not retried", {{.status = 501}, ok}, 0, 1, "translation request: HTTP 501"},
      {"503 twice", {{.status = 503}, {.status = 503}}, 1, 2, "translation request: HTTP 503"},
      {"503 then 200", {{.status = 503}, ok}, 1, 2, "OK"},
      {"429 then 200", {{.status = 429}, ok}, 1, 2, "OK"},
      {"500 then 502", {{.status = 500}, {.status = 502}}, 1, 2, "translation request: HTTP 502"},
      {"504 then 401", {{.status = 504}, {.status = 401}}, 1, 2, "translation request: HTTP 401"},
      {"a refused body that never ends is not read",
       {{.status = 503, .pieces = {{0ms, "busy"}, {60s, "never"}}}, ok},
       1,
       2,
       "OK"},
      {"a dropped connection then 200", {{.drop = true}, ok}, 1, 2, "OK"},
      {"a body that is not JSON is not retried",
       {{.status = 200, .body = "<html>"}, ok},
       0,
       1,
       "translation request: the JSON text is not valid"},
      {"an answer of white space",
       {{.status = 200, .body = answer_json(" \\n ")}, ok},
       0,
       1,
       "translation request: no text in the answer"},
      {"an empty candidate list",
       {{.status = 200, .body = R"({"candidates":[]})"}, ok},
       0,
       1,
       "translation request: no text in the answer"},
  };
  for (const Case& c : cases) {
    // A server for each case starts the request count at zero and keeps an unused second answer
    // from reaching the next case.
    auto server = start_server();
    server->answers(kGeneratePath, c.answers);
    GeminiSettings with = settings();
    with.base_url = server->url("https", "");
    auto text = generate(client(with), c.pauses, server.get());
    // Text and failure are folded into one string so that a single column can state either
    // outcome.
    EXPECT_EQ(text ? *text : text.error().display(), c.outcome) << c.name;
    EXPECT_EQ(server->requests().size(), c.requests) << c.name;
  }
}

TEST_F(GeminiTest, AFailedConnectionIsFollowedByASecondAttempt) {
  // Port and address are noted before the server stops; the client's address is fixed, so the
  // later server has to listen on the same port.
  const std::uint16_t port = server().port();
  const std::string base = base_url();
  server().stop();
  GeminiSettings with = settings();
  with.base_url = base;
  const GeminiClient gemini = client(with);
  // The call runs while the test goes on, which lets the test act during the pause.
  PacedCall<GenerateResult> running(
      clock, [&] { return gemini_generate(gemini, gemini.settings().model, kGeminiClientMessages, 300); });
  ASSERT_TRUE(running.await_pause());  // the first attempt found nobody listening
  // Started only after the pause has begun; any earlier and the first attempt could already
  // succeed.
  auto again = start_server(port);
  ASSERT_NE(again, nullptr);
  again->answer(kGeneratePath, {.status = 200, .body = answer_json("second")});
  clock.advance(800ms);
  EXPECT_EQ(running.result(), "second");
  // One request, not two: the first attempt never reached a server.
  EXPECT_EQ(again->requests().size(), 1u);

  // With nobody listening twice, the failure is the HTTP client's own text.
  again->stop();
  PacedCall<GenerateResult> failing(
      clock, [&] { return gemini_generate(gemini, gemini.settings().model, kGeminiClientMessages, 300); });
  // Reaching a pause again shows that the same client retries afresh on its next call.
  ASSERT_TRUE(failing.await_pause());
  clock.advance(800ms);
  auto failed = failing.result();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind, translate::TranslationError::Kind::Request);
  EXPECT_THAT(failed.error().display(), HasSubstr("translation request: "));
  EXPECT_EQ(cloud_failure_word(failed.error().display()), "network");
}

TEST_F(GeminiTest, AStreamHandsOverItsPiecesAndFailsWhenItOutlastsTheExchange) {
  // The line starting with ":" is a comment in server-sent events, so it must add no piece. Each
  // text keeps its leading blank, which joining needs: "One" + " two" + " three".
  server().answer(
      kStreamPath,
      {.status = 200,
       .headers = {{"Content-Type", "text/event-stream"}},
       .pieces = {{0ms, sse_piece("One")}, {50ms, sse_piece(" two")}, {0ms, ": ping\r\n\r\n" + sse_piece(" three")}}});
  const GeminiClient gemini = client();
  std::vector<std::string> pieces;
  // gemini_post is bound to its arguments here, leaving only the sink open for read_sse_text to
  // supply.
  auto text = read_sse_text(
      [&](const BodySink& sink) {
        return gemini_post(gemini, gemini.settings().model, kStreamMethod, kGeminiClientMessages, 300, sink);
      },
      [&](std::string_view piece) { pieces.emplace_back(piece); });
  ASSERT_TRUE(text) << text.error().display();
  EXPECT_EQ(*text, "One two three");
  EXPECT_THAT(pieces, ElementsAre("One", " two", " three"));
  ASSERT_EQ(server().requests().size(), 1u);
  EXPECT_EQ(server().requests()[0].target, kStreamPath + "?alt=sse");

  GeminiSettings quick = settings();
  // Far shorter than the 60s before the second piece, so the time runs out in the middle of the
  // body.
  quick.total_timeout = 300ms;
  const GeminiClient hurried = client(quick);
  server().answer(kStreamPath, {.status = 200, .pieces = {{0ms, sse_piece("early")}, {60s, sse_piece("late")}}});
  // Still holds the first stream's three pieces, which would spoil the check for "early".
  pieces.clear();
  auto late = fakes::paced_run<GenerateResult>(  // a repeat would wait on the clock, and fail the test
      clock,
      [&] {
        return read_sse_text(
            [&](const BodySink& sink) {
              return gemini_post(hurried, hurried.settings().model, kStreamMethod, kGeminiClientMessages, 300, sink);
            },
            [&](std::string_view piece) { pieces.emplace_back(piece); });
      },
      0, kPause, [&] { return server().requests().size(); });
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error().kind, translate::TranslationError::Kind::Request);
  EXPECT_EQ(cloud_failure_word(late.error().display()), "timeout") << late.error().display();
  EXPECT_THAT(pieces, ElementsAre("early"));  // delivered before the time ran out
  EXPECT_EQ(server().requests().size(), 2u);  // a 200 is never repeated
}

TEST_F(GeminiTest, NoFailureTextHoldsTheKey) {
  const std::string key(kGeminiClientKey);
  std::vector<std::string> texts;
  // Loads the answers, makes a call that has to fail and keeps its display text for the search at
  // the end.
  auto collect = [&](std::vector<HttpAnswer> answers, int pauses, GeminiSettings with) {
    server().answers(kGeneratePath, std::move(answers));
    const GeminiClient gemini = client(with);
    auto text = generate(gemini, pauses);
    EXPECT_FALSE(text);
    if (!text) texts.push_back(text.error().display());
  };
  // These replies carry the key themselves, in a refused body, in broken JSON and in a service
  // error message, so no failure may quote what the server sent.
  collect({{.status = 401, .body = key}}, 0, settings());
  collect({{.status = 503, .body = key}}, 1, settings());
  collect({{.status = 200, .body = "{\"key\":\"" + key}}, 0, settings());
  collect({{.status = 200, .body = R"({"error":{"message":")" + key + "\"}}"}}, 0, settings());
  collect({{.drop = true}}, 1, settings());
  collect({{.raw = "HTTP/1.1 200 OK\r\n" + key + "\r\n\r\n"}}, 1, settings());  // a head that is not HTTP
  GeminiSettings broken_key = settings();
  // The key is not blank, so the client is still made and the failure has to come from the call.
  broken_key.api_key = key + "\r\nX-Other: 1";
  collect({{.status = 200}}, 1, broken_key);
  GeminiSettings hurried = settings();
  // The reply has begun with 200 when the time runs out, hence no pause and no second attempt.
  hurried.total_timeout = 200ms;
  collect({{.status = 200, .pieces = {{0ms, "{"}, {60s, "}"}}}}, 0, hurried);
  GeminiSettings nobody = settings();
  // Nobody is expected to listen on this port, so the list of answers is empty and both attempts
  // fail to connect.
  nobody.base_url = "https://127.0.0.1:1";
  collect({}, 1, nobody);
  for (GeminiSettings refused :
       {GeminiSettings{.api_key = " "}, GeminiSettings{.api_key = key, .base_url = "http://x"}}) {
    auto made = gemini_client_new(refused, clock);
    ASSERT_FALSE(made);
    texts.push_back(made.error().display());
  }
  // Nine calls and two refused clients; without this count, a case that yielded no text would go
  // unsearched unnoticed.
  EXPECT_EQ(texts.size(), 11u);
  // broken_key starts with `key`, so the one search covers it too.
  for (const std::string& text : texts) EXPECT_THAT(text, Not(HasSubstr(key))) << text;
}

}  // namespace
}  // namespace tavro::cloud
