/*
 * Runs the client over real HTTPS against one fake server that plays both the token service and
 * the model, with a clock that moves only when a test advances it. The fixture builds numbered
 * grants, hands them to the token service and makes clients that use that service. Each test then
 * compares what the caller gets with what the server recorded: request targets, bearers, bodies,
 * fetches and connections. The token number in a bearer shows which grant a request used, so
 * renewal, reuse and sharing can be read from the recorded requests.
 */
#include "cloud/vertex_client.h"

#include <latch>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cloud/event_stream.h"
#include "cloud/json_text.h"
#include "fakes/cloud/fake_token_service.h"
#include "fakes/cloud/paced_call.h"
#include "fakes/cloud/server_fixture.h"

namespace tavro::cloud {
namespace {

using fakes::answer_json;
using fakes::HttpAnswer;
using fakes::sse_piece;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;
using translate::ChatMessage;
using translate::ChatRole;
using VertexClientJson = nlohmann::json;

// The S3CRET part is a marker shared with the tokens below: tests search failure texts for it, so
// a text that copied either one would be caught.
constexpr std::string_view kVertexClientCredential = "cred-S3CRET-1";
constexpr std::string_view kVertexClientDevice = "device-9";
// Ends at the model, without a method. The client has to add the ":generateContent" part itself,
// and model_requests uses this path as the prefix that tells model calls from token fetches.
constexpr std::string_view kVertexClientModelPath =
    "/v1/projects/p/locations/eu/publishers/google/models/gemini-flash-lite-latest";
const std::vector<ChatMessage> kVertexClientMessages = {{"Translate into Korean.", ChatRole::System},
                                                        {"Hello", ChatRole::User}};

class VertexTest : public fakes::ServerFixture {
 protected:
  std::string endpoint() const { return server().url("https", kVertexClientModelPath); }
  std::string generate_path() const { return std::string(kVertexClientModelPath) + ":generateContent"; }

  // grant: a grant of the token "tok-S3CRET-{n}" for the fake server's model.
  VertexToken grant(int n, std::uint64_t lifetime = 3600) const {
    // Lifetimes are in seconds. The model and endpoint are valid defaults that a test overwrites
    // when it needs another value.
    return {.token = "tok-S3CRET-" + std::to_string(n),
            .model = "gemini-flash-lite-latest",
            .endpoint = endpoint(),
            .lifetime = lifetime};
  }

  // Puts `grants` in place on the server, given out in order, one per fetch; a later call in the
  // same test brings in a new list. `delay` holds the token reply back. The returned service
  // counts the fetches.
  fakes::FakeTokenService serve(std::vector<VertexToken> grants, base::Duration delay = {}) {
    return fakes::serve_token_service(server(), {.credential = std::string(kVertexClientCredential),
                                                 .device = std::string(kVertexClientDevice),
                                                 .grants = std::move(grants),
                                                 .delay = delay});
  }

  // Every call builds a new token source and a client with an empty cache, so cases in a loop
  // share no grant. The source and the client run on the fixture's clock, the one the tests
  // advance.
  VertexClient client() {
    auto source = token_source_new({.base_url = base_url(),
                                    .credential = std::string(kVertexClientCredential),
                                    .device = std::string(kVertexClientDevice),
                                    .roots = roots()},
                                   TokenPurpose::Translation, clock);
    return vertex_client_new({.roots = roots()}, std::move(source), clock);
  }

  // model_requests: the requests that reached the model's address, oldest first.
  std::vector<fakes::RecordedRequest> model_requests() const {
    // The server's record covers the whole test and includes token fetches. Callers that loop over
    // cases therefore look at the last entry or skip the earlier ones.
    std::vector<fakes::RecordedRequest> found;
    for (auto& request : server().requests()) {
      if (request.target.starts_with(kVertexClientModelPath)) found.push_back(request);
    }
    return found;
  }
  std::vector<std::string> bearers() const {
    std::vector<std::string> found;
    for (const auto& request : model_requests()) found.push_back(request.header("authorization"));
    return found;
  }

  // A retry waits 800 ms on the fixture's clock, which does not move by itself, so `pauses` must
  // equal the number of such waits the call makes. With 0, a call that paused would not get past
  // its wait.
  GenerateResult generate(const VertexClient& with, int pauses = 0) {
    return fakes::paced_run<GenerateResult>(
        clock, [&] { return vertex_generate(with, kVertexClientMessages, 300); }, pauses, 800ms,
        [&] { return model_requests().size(); });
  }

  // Folds answer and failure into one string, so a table can state either in the same column.
  static std::string outcome(const GenerateResult& text) { return text ? *text : text.error().display(); }
};

// Checks which thinking budget and labels reach the model for each kind of grant, by comparing
// whole bodies as text.
TEST_F(VertexTest, TheBodyFollowsTheGrantsThinkingAndLabels) {
  struct Case {
    std::string name;
    std::string model;
    GrantThinking thinking;
    std::optional<std::string> safety_identifier;
    std::optional<std::uint32_t> budget;  // expected in the body
  };
  const GrantThinking unset{};
  // Unset thinking depends on the model: the lite one gets no budget, the other gets 0. Off sends
  // no budget even for the model that would get 0 when unset, and Budget passes its number, here
  // 512, even to the lite model.
  const std::vector<Case> cases = {
      {"unset with a lite model", "gemini-flash-lite-latest", unset, std::nullopt, std::nullopt},
      {"unset with another model", "gemini-flash-latest", unset, "user-42", 0},
      {"off whatever the model", "gemini-flash-latest", {GrantThinking::Kind::Off, 0}, "", std::nullopt},
      {"a budget", "gemini-flash-lite-latest", {GrantThinking::Kind::Budget, 512}, std::nullopt, 512},
  };
  server().answer(generate_path(), {.status = 200, .body = answer_json("OK")});
  for (const Case& c : cases) {
    VertexToken with = grant(1);
    with.model = c.model;
    with.thinking = c.thinking;
    with.safety_identifier = c.safety_identifier;
    serve({with});
    EXPECT_EQ(outcome(generate(client())), "OK") << c.name;
    const fakes::RecordedRequest sent = model_requests().back();
    EXPECT_EQ(sent.header("authorization"), "Bearer tok-S3CRET-1") << c.name;
    // The expected body comes from the library's own builder, so this checks the budget and labels
    // the client chose, not the layout that builder gives the messages.
    VertexClientJson expected = generate_request_body(kVertexClientMessages, c.budget, 300);
    // Tests whether the optional is set, not what its text is. Without an identifier the body must
    // have no "labels" key at all.
    if (c.safety_identifier) expected["labels"] = {{"safety_identifier", *c.safety_identifier}};
    EXPECT_EQ(sent.body, json_text_pretty(expected)) << c.name;
  }
}

// An endpoint ending in "//" must still give ".../gemini-flash-lite-latest:generateContent".
// Appending the method without trimming would leave slashes before the colon and miss the path the
// server answers.
TEST_F(VertexTest, TheMethodFollowsTheEndpointWithoutItsTrailingSlashes) {
  server().answer(generate_path(), {.status = 200, .body = answer_json("OK")});
  for (std::string_view end : {"", "/", "//"}) {
    VertexToken with = grant(1);
    *with.endpoint += end;
    serve({with});
    EXPECT_EQ(outcome(generate(client())), "OK") << end;
    EXPECT_EQ(model_requests().back().target, generate_path()) << end;
  }
}

// Drives the renewal and retry rules through lists of server answers, then checks the bearers
// sent, the final text and whether a grant is still cached.
TEST_F(VertexTest, ARefusedTokenIsRenewedOnceAndARetryStatusRepeatedOnce) {
  // Most lists end with a spare one of these: a client that sent one request too many would
  // receive "OK" and fail the case, rather than pass unnoticed.
  const HttpAnswer ok{.status = 200, .body = answer_json("OK")};
  // The body repeats the token on purpose, so an error text built from a refused reply's body
  // would trip the S3CRET check.
  const HttpAnswer refused{.status = 401, .body = "tok-S3CRET-1"};
  struct Case {
    std::string name;
    std::vector<HttpAnswer> answers;
    int pauses;
    std::vector<std::string> bearers;  // of the model requests, by token number
    std::string outcome;
    bool cache_empty_after;
  };
  // The two allowances are separate. For 401, 503, 200: token 1 is refused, a forced fetch brings
  // token 2 at once, the 503 costs one 800 ms pause, and token 2 is sent again, giving bearers 1,
  // 2, 2. A second failure of the same sort ends the call with that last status, as 401, 503, 502
  // ends with 502.
  const std::vector<Case> cases = {
      {"200", {ok}, 0, {"1"}, "OK", false},
      {"401, a new token at once", {refused, ok}, 0, {"1", "2"}, "OK", false},
      {"401 twice empties the cache",
       {refused, refused, ok},
       0,
       {"1", "2"},
       "translation request: vertex: HTTP 401",
       true},
      {"503 then 200", {{.status = 503}, ok}, 1, {"1", "1"}, "OK", false},
      {"503 twice",
       {{.status = 503}, {.status = 503}, ok},
       1,
       {"1", "1"},
       "translation request: vertex: HTTP 503",
       false},
      {"401, 503, 200: three requests", {refused, {.status = 503}, ok}, 1, {"1", "2", "2"}, "OK", false},
      {"429, 401, 200", {{.status = 429}, refused, ok}, 1, {"1", "1", "2"}, "OK", false},
      {"401, 503, 503",
       {refused, {.status = 503}, {.status = 502}, ok},
       1,
       {"1", "2", "2"},
       "translation request: vertex: HTTP 502",
       false},
      {"501 at once", {{.status = 501}, ok}, 0, {"1"}, "translation request: vertex: HTTP 501", false},
      {"403 at once, the grant kept", {{.status = 403}, ok}, 0, {"1"}, "translation request: vertex: HTTP 403", false},
      {"a dropped connection is not repeated",
       {{.drop = true}, ok},
       0,
       {"1"},
       "translation request: vertex: Empty reply from server",
       false},
      {"not JSON",
       {{.status = 200, .body = "<html>"}},
       0,
       {"1"},
       "translation request: vertex: the JSON text is not valid",
       false},
      {"no text",
       {{.status = 200, .body = answer_json("  ")}},
       0,
       {"1"},
       "translation request: vertex: no text in the answer",
       false},
  };
  for (const Case& c : cases) {
    server().answers(generate_path(), c.answers);
    // Three grants cover the longest need: the first, the renewed one, and one for the cache probe
    // at the end of the case.
    fakes::FakeTokenService service = serve({grant(1), grant(2), grant(3)});
    // Requests of earlier cases stay in the server's record. This count marks where the present
    // case begins, and the erase below drops all before it.
    const std::size_t before = model_requests().size();
    const VertexClient vertex = client();
    const GenerateResult text = generate(vertex, c.pauses);
    EXPECT_EQ(outcome(text), c.outcome) << c.name;
    EXPECT_THAT(outcome(text), Not(HasSubstr("S3CRET"))) << c.name;
    std::vector<std::string> sent = bearers();
    sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(before));
    std::vector<std::string> expected;
    for (const std::string& n : c.bearers) expected.push_back("Bearer tok-S3CRET-" + n);
    EXPECT_THAT(sent, ElementsAreArray(expected)) << c.name;
    // An unforced vertex_token serves as a probe of the cache: a kept grant costs no fetch, an
    // empty cache costs exactly one. After two 401s the count goes from 2 to 3.
    const std::size_t fetched = service.fetches();
    ASSERT_TRUE(vertex_token(vertex, false)) << c.name;
    EXPECT_EQ(service.fetches(), fetched + (c.cache_empty_after ? 1 : 0)) << c.name;
  }
}

// Covers a connection that cannot be made, as opposed to one dropped after the request. The
// system's wording varies, so only the prefix is compared.
TEST_F(VertexTest, AFailedConnectionEndsTheCallAtOnce) {
  VertexToken nobody = grant(1);
  nobody.endpoint = "https://127.0.0.1:1/v1/models/m";
  serve({nobody});
  fakes::PacedCall<GenerateResult> call(
      clock, [vertex = client()] { return vertex_generate(vertex, kVertexClientMessages, 300); });
  const GenerateResult text = call.result();  // no pause: a pause would hold it on the clock
  ASSERT_FALSE(text);
  EXPECT_THAT(text.error().display(), ::testing::StartsWith("translation request: vertex: "));
  EXPECT_THAT(text.error().display(), Not(HasSubstr("S3CRET")));
}

// Each case calls twice: a refused grant left in the cache would save the second fetch, so two
// fetches prove that it was not stored.
TEST_F(VertexTest, AGrantWithoutAnHttpsEndpointIsRefusedAndNotKept) {
  server().answer(generate_path(), {.status = 200, .body = answer_json("OK")});
  struct Case {
    std::string name;
    std::optional<std::string> endpoint;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"no endpoint", std::nullopt, "translation request: vertex: the token names no endpoint"},
      {"an empty endpoint", "", "translation request: vertex: the token names no endpoint"},
      {"plain http", server().url("http", kVertexClientModelPath),
       "translation request: vertex: the token's endpoint is not https"},
      {"a websocket", server().url("wss", kVertexClientModelPath),
       "translation request: vertex: the token's endpoint is not https"},
      {"not an address", "vertex model", "translation request: vertex: the token's endpoint is not https"},
  };
  for (const Case& c : cases) {
    VertexToken with = grant(1);
    with.endpoint = c.endpoint;
    fakes::FakeTokenService service = serve({with});
    // Connections are counted because a bad endpoint must not even be dialled, which a count of
    // requests could miss. The rise of one also shows that both fetches share a single connection
    // to the token service.
    const std::size_t connections = server().connections();
    const VertexClient vertex = client();
    EXPECT_EQ(outcome(generate(vertex)), c.error) << c.name;
    EXPECT_EQ(outcome(generate(vertex)), c.error) << c.name;
    EXPECT_EQ(service.fetches(), 2u) << c.name;                    // nothing was kept
    EXPECT_EQ(server().connections(), connections + 1) << c.name;  // the token service's only
  }
  EXPECT_TRUE(model_requests().empty());
}

// The 401 here comes from the token service, not the model, so it must neither start the renewal
// rule nor gain the "vertex: " prefix.
TEST_F(VertexTest, TheTokenSourcesFailurePassesThroughUnchanged) {
  fakes::serve_token_service(
      server(), {.credential = "another", .device = std::string(kVertexClientDevice), .grants = {grant(1)}});
  const GenerateResult text = generate(client());
  EXPECT_EQ(outcome(text), "translation request: token source: HTTP 401");
  EXPECT_TRUE(model_requests().empty());
}

TEST_F(VertexTest, AGrantIsReusedUntilThirtySecondsBeforeItExpires) {
  // The first grant tests the edge of the 30 s margin: 3600 - 30 = 3570, reached below as 3569 s +
  // 999 ms + 1 ms. The others live 20 s, less than the margin, so they are already too old for
  // reuse on arrival.
  fakes::FakeTokenService service = serve({grant(1, 3600), grant(2, 20), grant(3, 20)});
  const VertexClient vertex = client();
  const VertexClient copy = vertex;  // copies share the cache
  EXPECT_EQ(vertex_token(vertex, false)->token, "tok-S3CRET-1");
  clock.advance(3569s);
  EXPECT_EQ(vertex_token(copy, false)->token, "tok-S3CRET-1");
  clock.advance(999ms);
  EXPECT_EQ(vertex_token(vertex, false)->token, "tok-S3CRET-1");
  clock.advance(1ms);  // 3570 s after it arrived
  EXPECT_EQ(vertex_token(vertex, false)->token, "tok-S3CRET-2");
  EXPECT_EQ(vertex_token(vertex, false)->token, "tok-S3CRET-3");  // 20 s: never reused
  EXPECT_EQ(service.fetches(), 3u);

  // A forced fetch replaces a good grant; forgetting another token keeps it, forgetting its own drops it.
  fakes::FakeTokenService later = serve({grant(4, std::numeric_limits<std::uint64_t>::max()), grant(5)});
  EXPECT_EQ(vertex_token(vertex, true)->token, "tok-S3CRET-4");
  // Adding the largest lifetime to the clock must not wrap round into the past; even a century
  // later the grant has to count as good.
  clock.advance(std::chrono::hours(24 * 365 * 100));
  vertex_forget(copy, "tok-S3CRET-3");
  // A prefix of the cached token: comparing only the beginnings would wrongly drop the grant.
  vertex_forget(copy, "tok-S3CRET-");
  EXPECT_EQ(vertex_token(vertex, false)->token, "tok-S3CRET-4");  // a lifetime past the clock's range lasts
  vertex_forget(copy, "tok-S3CRET-4");
  EXPECT_EQ(vertex_token(vertex, false)->token, "tok-S3CRET-5");
  EXPECT_EQ(later.fetches(), 2u);
}

// Two threads start together on an empty cache, and the delayed token reply keeps the first fetch
// open while the other arrives. A second fetch would show both in the count and as token 2 in a
// bearer.
TEST_F(VertexTest, CallersThatFindTheCacheEmptyWaitForOneFetch) {
  server().answer(generate_path(), {.status = 200, .body = answer_json("OK")});
  fakes::FakeTokenService service = serve({grant(1), grant(2)}, 300ms);
  const VertexClient vertex = client();
  std::latch start(2);
  std::vector<GenerateResult> results(2);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < 2; ++i) {
    // Each thread owns a copy of the client, so the single fetch also proves that copies share the
    // cache. `i` is captured by value because the loop goes on changing it, and each thread writes
    // only its own element of `results`.
    threads.emplace_back([&, i, copy = vertex] {
      start.arrive_and_wait();
      results[i] = vertex_generate(copy, kVertexClientMessages, 300);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(outcome(results[0]), "OK");
  EXPECT_EQ(outcome(results[1]), "OK");
  EXPECT_EQ(service.fetches(), 1u);
  EXPECT_THAT(bearers(), ElementsAre("Bearer tok-S3CRET-1", "Bearer tok-S3CRET-1"));
}

// Covers a streamed answer in three states: complete, without any text, and cut off by the total
// timeout.
TEST_F(VertexTest, AStreamGoesToTheStreamMethodAndItsReadFailuresHaveNoPrefix) {
  const std::string stream_path = std::string(kVertexClientModelPath) + ":streamGenerateContent";
  server().answer(stream_path, {.status = 200, .pieces = {{0ms, sse_piece("Hel")}, {0ms, sse_piece("lo")}}});
  serve({grant(1)});
  const VertexClient vertex = client();
  std::vector<std::string> pieces;
  auto text = read_sse_text(
      [&](const BodySink& sink) { return vertex_post(vertex, kStreamMethod, kVertexClientMessages, 300, sink); },
      [&](std::string_view piece) { pieces.emplace_back(piece); });
  EXPECT_EQ(outcome(text), "Hello");
  EXPECT_THAT(pieces, ElementsAre("Hel", "lo"));
  EXPECT_EQ(model_requests().back().target, stream_path + "?alt=sse");

  // A line that starts with a colon is a comment in an event stream, so the reply is a valid 200
  // that carries no event.
  server().answer(stream_path, {.status = 200, .body = ": nothing\n"});
  EXPECT_EQ(
      outcome(read_sse_text(
          [&](const BodySink& sink) { return vertex_post(vertex, kStreamMethod, kVertexClientMessages, 300, sink); },
          {})),
      "translation request: no text in the answer");

  auto quick = token_source_new({.base_url = base_url(),
                                 .credential = std::string(kVertexClientCredential),
                                 .device = std::string(kVertexClientDevice),
                                 .roots = roots()},
                                TokenPurpose::Translation, clock);
  // The config is fixed when a client is made, so a shorter timeout needs a client of its own.
  const VertexClient hurried = vertex_client_new({.total_timeout = 300ms, .roots = roots()}, quick, clock);
  // The head and the first piece arrive in time and the next is due after 60 s, far past the 300
  // ms limit. The failure thus falls in the body, after the 200, where no prefix is added.
  server().answer(stream_path, {.status = 200, .pieces = {{0ms, sse_piece("early")}, {60s, sse_piece("late")}}});
  auto late = read_sse_text(
      [&](const BodySink& sink) { return vertex_post(hurried, kStreamMethod, kVertexClientMessages, 300, sink); }, {});
  ASSERT_FALSE(late);
  EXPECT_THAT(late.error().display(), Not(HasSubstr("vertex: ")));
  EXPECT_THAT(late.error().display(), HasSubstr("timed out"));
}

}  // namespace
}  // namespace tavro::cloud
