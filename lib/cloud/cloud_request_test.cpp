/*
 * Runs the cloud HTTP client against a fake HTTPS server and checks both ends of the exchange. A
 * test registers answers by path, builds a request on an agent that trusts the fixture's roots,
 * and performs it with request_read (whole body, bounded) or request_stream (callbacks). It then
 * looks at the reply or the HttpError, and at the requests and connections the server recorded.
 * GoogleTest builds a new fixture for each test, so answers and counts start empty. Slow answers
 * end in a piece due after 60 s, so a client that waits for it is caught by a time limit.
 */
#include "cloud/cloud_request.h"

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/text.h"
#include "base/thread.h"
#include "cloud/testing/agent_inside.h"
#include "fakes/cloud/fake_cloud_server.h"
#include "fakes/cloud/server_fixture.h"

namespace tavro::cloud {
namespace {

using fakes::BodyPiece;
using fakes::FakeCloudServer;
using fakes::HttpAnswer;
using namespace std::chrono_literals;

// reply_header: the value of the first header of the reply named `name`, in any case.
std::optional<std::string_view> reply_header(const ReplyHead& head, std::string_view name) {
  // The names are compared without regard to ASCII case, so "x-answer" finds "X-Answer". The
  // result is a view that does not own its text, so the head must outlive it.
  for (const HttpHeader& header : head.headers) {
    if (base::iequals_ascii(header.name, name)) return header.value;
  }
  return std::nullopt;
}
using ::testing::HasSubstr;
using ::testing::Not;

// NoFailureTextHoldsTheKey searches the failure texts for this exact string, so it has to be
// distinctive. It must also stay free of control characters, because the line break case adds its
// own.
constexpr std::string_view kCloudRequestKey = "AIza-S3CRET-key-0042";
// 1 << 20 is 1,048,576 bytes, far above the bodies served here, so a failure under this limit has
// another cause. Tests of the limit itself pass 1024 or 8.
constexpr std::size_t kMaxBody = 1 << 20;

class CloudRequestTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes GoogleTest skip the test body, which is why the tests use
  // kit_.server without checking it.
  void SetUp() override { ASSERT_TRUE(kit_.start()); }

  // Starts a second server with a certificate of the caller's choice. The caller owns it and has
  // to keep the pointer until the exchange is over.
  static std::unique_ptr<FakeCloudServer> serve(const fakes::CertifiedKey& leaf) {
    return fakes::started_server({.certificate = leaf});
  }

  // The roots in options are overwritten with the fixture's, so a test that needs other roots must
  // build its HttpAgent directly. Unless told otherwise, such an agent turns an error status into
  // a failure.
  HttpAgent agent(AgentOptions options = {}) {
    options.roots = kit_.roots;
    return HttpAgent(std::move(options));
  }
  // Returns error statuses as ordinary replies. The 10 s limit also keeps a test from hanging on
  // an answer whose next piece is 60 s away.
  HttpAgent responding_agent() { return agent({.total_timeout = 10s, .error_statuses_fail = false}); }

  std::string url(const std::string& path) const { return kit_.server->url("https", path); }

  fakes::ServerKit kit_;
};

// The answer is registered under the bare path, while the request adds "?alt=sse": the query plays
// no part in finding the answer, yet the recorded target must still hold it.
TEST_F(CloudRequestTest, PostsAPrettyJsonBodyWithItsContentType) {
  kit_.server->answer("/v1/generate", {.status = 200, .headers = {{"X-Answer", "yes"}}, .body = R"({"text":"hi"})"});
  CloudRequest request = cloud_request(responding_agent(), HttpMethod::Post, url("/v1/generate?alt=sse"));
  request_header(request, "x-goog-api-key", kCloudRequestKey);
  request_json(request, nlohmann::json{{"a", {1, 2}}});
  auto reply = request_read(request, kMaxBody);
  ASSERT_TRUE(reply) << reply.error().display();
  EXPECT_EQ(reply->head.status, 200);
  EXPECT_EQ(reply_header(reply->head, "x-answer"), "yes");
  EXPECT_EQ(reply->body, R"({"text":"hi"})");
  // The parentheses around the expected value keep the comma inside its braces from splitting the
  // macro's arguments.
  EXPECT_EQ(*reply_json(*reply), (nlohmann::json{{"text", "hi"}}));

  ASSERT_EQ(kit_.server->requests().size(), 1u);
  const auto sent = kit_.server->requests().at(0);
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.target, "/v1/generate?alt=sse");
  EXPECT_EQ(sent.header("x-goog-api-key"), kCloudRequestKey);
  EXPECT_EQ(sent.header("content-type"), "application/json; charset=utf-8");
  // Compared byte for byte: two blanks per level, one array element per line and no line break at
  // the end. A change of indentation in request_json shows up here.
  EXPECT_EQ(sent.body, "{\n  \"a\": [\n    1,\n    2\n  ]\n}");
  // An Expect: 100-continue header would make the client hold the body back until the server
  // answers or a wait runs out.
  EXPECT_FALSE(sent.has_header("expect"));
}

// The content type is set before request_json, which must then leave out its own
// "application/json; charset=utf-8". The GET has no JSON, so neither a content type nor a body may
// appear.
TEST_F(CloudRequestTest, KeepsTheCallersContentTypeAndSendsAGetWithoutABody) {
  kit_.server->answer("/post", {.status = 200});
  kit_.server->answer("/get", {.status = 204});
  CloudRequest post = cloud_request(responding_agent(), HttpMethod::Post, url("/post"));
  request_header(post, "Content-Type", "application/vnd.test+json");
  request_json(post, nlohmann::json::object());
  ASSERT_TRUE(request_read(post, kMaxBody));
  auto get = request_read(cloud_request(responding_agent(), HttpMethod::Get, url("/get")), kMaxBody);
  ASSERT_TRUE(get) << get.error().display();
  EXPECT_EQ(get->head.status, 204);
  const auto requests = kit_.server->requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].header("content-type"), "application/vnd.test+json");
  EXPECT_EQ(requests[0].body, "{}");
  EXPECT_EQ(requests[1].method, "GET");
  EXPECT_FALSE(requests[1].has_header("content-type"));
  EXPECT_EQ(requests[1].body, "");
}

// request_header and request_json report nothing themselves. A bad part surfaces when request_read
// runs, as kind Request with a fixed text that does not repeat the rejected value.
TEST_F(CloudRequestTest, ARequestThatCannotBeMadeFailsBeforeAnythingIsSent) {
  struct Case {
    std::string name, url, header_name, header_value, error;
  };
  // Without the control character rule, "Bearer a\r\nX-Evil: 1" would reach the wire as two header
  // lines. The http and wss cases differ from a good address by their scheme, and the last case by
  // a blank in its path.
  const std::vector<Case> cases = {
      {"key with a line break", url("/x"), "x-goog-api-key", std::string(kCloudRequestKey) + "\n",
       "a header value holds a control character"},
      {"key with a carriage return", url("/x"), "authorization", "Bearer a\r\nX-Evil: 1",
       "a header value holds a control character"},
      {"name with a blank", url("/x"), "x goog", "v", "the header name is not valid"},
      {"empty name", url("/x"), "", "v", "the header name is not valid"},
      {"plain http", kit_.server->url("http", "/x"), "a", "b", "the address is not https"},
      {"websocket", kit_.server->url("wss", "/x"), "a", "b", "the address is not https"},
      {"no host", "https:///x?key=" + std::string(kCloudRequestKey), "a", "b", "the address has no host"},
      {"a blank", url("/x y"), "a", "b", "the address holds a character that is not allowed"},
  };
  for (const Case& c : cases) {
    CloudRequest request = cloud_request(responding_agent(), HttpMethod::Post, c.url);
    request_header(request, c.header_name, c.header_value);
    request_json(request, {{"k", 1}});
    auto reply = request_read(request, kMaxBody);
    ASSERT_FALSE(reply) << c.name;
    EXPECT_EQ(reply.error().kind, HttpError::Kind::Request) << c.name;
    EXPECT_EQ(reply.error().display(), c.error) << c.name;
  }
  // Counts connections and not requests, so even a handshake begun before the check would fail the
  // test.
  EXPECT_EQ(kit_.server->connections(), 0u);
}

// The same 503 goes through both kinds of agent. The default one gives an error of kind Status
// without the body; the responding one gives a reply with status and body.
TEST_F(CloudRequestTest, ErrorStatusesAreFailuresOrRepliesAsTheAgentSays) {
  kit_.server->answer("/busy", {.status = 503, .body = "try later"});
  kit_.server->answer("/moved", {.status = 302, .headers = {{"Location", "https://elsewhere.example/"}}});
  auto failing = request_read(cloud_request(agent(), HttpMethod::Get, url("/busy")), kMaxBody);
  ASSERT_FALSE(failing);
  EXPECT_EQ(failing.error().kind, HttpError::Kind::Status);
  EXPECT_EQ(failing.error().status, 503);
  EXPECT_EQ(failing.error().display(), "HTTP 503");
  EXPECT_EQ(to_error(failing.error()).kind, ErrorKind::Unavailable);

  auto answered = request_read(cloud_request(responding_agent(), HttpMethod::Get, url("/busy")), kMaxBody);
  ASSERT_TRUE(answered) << answered.error().display();
  EXPECT_EQ(answered->head.status, 503);
  EXPECT_EQ(answered->body, "try later");

  // No redirect is followed: the 302 comes back as it is, from either agent.
  for (const HttpAgent& each : {agent(), responding_agent()}) {
    auto moved = request_read(cloud_request(each, HttpMethod::Get, url("/moved")), kMaxBody);
    ASSERT_TRUE(moved) << moved.error().display();
    EXPECT_EQ(moved->head.status, 302);
  }
  // Two requests for /busy and two for /moved. A silent retry of the 503 would raise the count.
  EXPECT_EQ(kit_.server->requests().size(), 4u);
}

TEST_F(CloudRequestTest, AFailingStatusNeverReachesTheReader) {
  kit_.server->answer("/busy", {.status = 429, .pieces = {{0ms, "a"}, {60s, "never"}}});
  bool head_seen = false;
  // The callback sets the flag and returns true, so it would accept the body if it were called.
  // With error statuses failing, the exchange has to end at the head, before the piece that is due
  // 60 s later.
  auto head = request_stream(cloud_request(agent(), HttpMethod::Get, url("/busy")),
                             {.on_head = [&](const ReplyHead&) { return head_seen = true; }});
  ASSERT_FALSE(head);
  EXPECT_EQ(head.error().display(), "HTTP 429");
  EXPECT_FALSE(head_seen);
}

TEST_F(CloudRequestTest, ABodyIsHandedOverAsItArrives) {
  // The server waits 300 ms before the second piece and sends the third straight after it, so the
  // client may receive those two as one.
  kit_.server->answer("/stream",
                      {.status = 200,
                       .headers = {{"Content-Type", "text/event-stream"}},
                       .pieces = {{0ms, "data: one\n\n"}, {300ms, "data: two\n\n"}, {0ms, "data: three\n\n"}}});
  std::vector<std::string> pieces;
  std::vector<std::chrono::steady_clock::time_point> times;
  auto head = request_stream(cloud_request(responding_agent(), HttpMethod::Post, url("/stream")),
                             {.on_head = [](const ReplyHead& h) { return h.status == 200; },
                              .on_body =
                                  [&](std::string_view piece) {
                                    pieces.emplace_back(piece);
                                    times.push_back(std::chrono::steady_clock::now());
                                    return true;
                                  }});
  ASSERT_TRUE(head) << head.error().display();
  EXPECT_EQ(reply_header(*head, "content-type"), "text/event-stream");
  std::string joined;
  for (const std::string& piece : pieces) joined += piece;
  EXPECT_EQ(joined, "data: one\n\ndata: two\n\ndata: three\n\n");
  // At least two and not exactly three, since the last two pieces may arrive together. The joined
  // text above is what proves that nothing was lost or reordered.
  ASSERT_GE(pieces.size(), 2u);
  EXPECT_EQ(pieces.front(), "data: one\n\n");  // delivered before the rest was even sent
  // The limit is 50 ms below the server's 300 ms pause, because the first piece may be stamped a
  // little late on a busy machine.
  EXPECT_GE(times.back() - times.front(), 250ms);
}

// Two ways to give up a body: on_head returning false refuses it before the first byte, and
// on_body returning false stops it after a piece. Neither is an error, so both calls still return
// the head.
TEST_F(CloudRequestTest, ARefusedOrStoppedBodyIsDroppedUnread) {
  kit_.server->answer("/refused", {.status = 500, .pieces = {{0ms, "a"}, {60s, "never"}}});
  kit_.server->answer("/endless", {.status = 200, .pieces = {{0ms, "first"}, {60s, "never"}}});
  // One reading covers both exchanges. A client that waited for the 60 s piece would run into the
  // agent's 10 s limit and come back as a failure.
  const auto before = std::chrono::steady_clock::now();
  bool body_seen = false;
  auto refused = request_stream(cloud_request(responding_agent(), HttpMethod::Get, url("/refused")),
                                {.on_head = [](const ReplyHead& h) { return h.status == 200; },
                                 .on_body = [&](std::string_view) { return body_seen = true; }});
  ASSERT_TRUE(refused) << refused.error().display();
  EXPECT_EQ(refused->status, 500);
  EXPECT_FALSE(body_seen);
  std::string got;
  auto stopped = request_stream(cloud_request(responding_agent(), HttpMethod::Get, url("/endless")),
                                {.on_body = [&](std::string_view piece) {
                                  got += piece;
                                  return false;
                                }});
  ASSERT_TRUE(stopped) << stopped.error().display();
  EXPECT_EQ(got, "first");
  EXPECT_LT(std::chrono::steady_clock::now() - before, 30s);  // neither waited for the rest
}

// The limit is inclusive: 1024 bytes pass under a limit of 1024, while 2048 do not. The failure
// text names the limit and not the size of the body.
TEST_F(CloudRequestTest, AWholeBodyIsBounded) {
  kit_.server->answer("/big", {.status = 200, .body = std::string(2048, 'x')});
  kit_.server->answer("/fits", {.status = 200, .body = std::string(1024, 'y')});
  auto big = request_read(cloud_request(responding_agent(), HttpMethod::Get, url("/big")), 1024);
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error().kind, HttpError::Kind::TooLarge);
  EXPECT_EQ(big.error().display(), "the reply's body is larger than 1024 bytes");
  auto fits = request_read(cloud_request(responding_agent(), HttpMethod::Get, url("/fits")), 1024);
  ASSERT_TRUE(fits) << fits.error().display();
  EXPECT_EQ(fits->body.size(), 1024u);
}

TEST_F(CloudRequestTest, AReplyBodyIsParsedOnceUnderTheJsonRule) {
  // Refused besides trailing text and an empty body: a UTF-8 byte order mark (EF BB BF), arrays
  // nested 128 deep, and the byte C3, which opens a two-byte sequence that the quote after it
  // cannot complete.
  const std::vector<std::pair<std::string, bool>> bodies = {
      {R"({"candidates":[]})", true}, {"{} trailing", false},
      {"\xEF\xBB\xBF{}", false},      {std::string(128, '[') + std::string(128, ']'), false},
      {"[\"\xc3\"]", false},          {"", false},
  };
  for (const auto& [body, valid] : bodies) {
    // The label is cut to 20 characters because the nested case is 256 long.
    EXPECT_EQ(reply_json(CloudReply{{200, {}}, body}).has_value(), valid) << body.substr(0, 20);
  }
}

TEST_F(CloudRequestTest, CopiesOfAnAgentShareItsConnections) {
  kit_.server->answer("/ping", {.status = 200, .body = "pong"});
  const HttpAgent shared = responding_agent();
  const HttpAgent copy = shared;
  // Rounds 0 and 2 use the original and round 1 the copy. They run one after another, so a shared
  // pool needs a single connection; separate pools would need two.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(request_read(cloud_request(i % 2 == 0 ? shared : copy, HttpMethod::Get, url("/ping")), kMaxBody));
  }
  EXPECT_EQ(kit_.server->connections(), 1u);
  EXPECT_EQ(testing::idle_connections(shared), 1u);
  // A fresh agent each time pays for a connection (and a TLS handshake) each time.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(request_read(cloud_request(responding_agent(), HttpMethod::Get, url("/ping")), kMaxBody));
  }
  // One connection from the shared agent plus one for each of the two fresh agents makes 3.
  EXPECT_EQ(kit_.server->connections(), 3u);
}

// Four threads with five requests each make 20 answers. Each thread works on its own copy of the
// agent, and the copies draw on one pool.
TEST_F(CloudRequestTest, SeveralThreadsShareOneAgent) {
  kit_.server->answer("/ping", {.status = 200, .body = "pong"});
  // A pool size of 2 limits the idle connections kept, which is what the check after the joins
  // looks at. Four threads may still have more than two requests under way at once.
  const HttpAgent shared = agent({.total_timeout = 20s, .pool_size = 2});
  std::atomic<int> answered{0};
  std::vector<base::Thread> threads;
  for (int t = 0; t < 4; ++t) {
    auto thread = base::spawn_thread({.name = "tavro-test-http"}, [&, copy = shared] {
      for (int i = 0; i < 5; ++i) {
        auto reply = request_read(cloud_request(copy, HttpMethod::Get, url("/ping")), kMaxBody);
        if (reply && reply->body == "pong") ++answered;
      }
    });
    ASSERT_TRUE(thread);
    threads.push_back(std::move(*thread));
  }
  // The threads hold references to the counter and the fixture, so they have to finish before the
  // counts are read and those objects go away.
  for (base::Thread& thread : threads) thread.join();
  EXPECT_EQ(answered.load(), 20);
  EXPECT_LE(testing::idle_connections(shared), 2u);
  EXPECT_LT(kit_.server->connections(), 20u);  // connections were reused
}

// Time is moved by hand, so the 8 s limit is tested without waiting 8 s. The clock is declared
// before the agent and so outlives it.
TEST_F(CloudRequestTest, TheResponseHeadHasItsOwnTimeOut) {
  kit_.server->answer("/stall", {.stall = true});
  base::ManualClock clock;
  const HttpAgent waiting(AgentOptions{.response_timeout = 8s, .roots = kit_.roots}, clock);
  // Written by the caller's thread and read here after join, which puts the two accesses in order
  // without a lock.
  HttpResult<ReplyHead> head = std::unexpected(HttpError{});
  auto caller = base::spawn_thread({.name = "tavro-test-http"}, [&] {
    head = request_stream(cloud_request(waiting, HttpMethod::Get, url("/stall")), {});
  });
  ASSERT_TRUE(caller);
  // The request must have reached the server before the clock moves. If the clock advanced first,
  // the wait could start at the later time and its 8 s would not run out.
  ASSERT_TRUE(kit_.server->await_requests(1));
  clock.advance(8s);
  caller->join();
  ASSERT_FALSE(head);
  EXPECT_EQ(head.error().kind, HttpError::Kind::Timeout);
  EXPECT_EQ(head.error().display(), "the reply's head did not come in time");
}

// The head comes at once and its own limit is 10 s, so the 300 ms for the whole exchange is the
// limit that runs out, while the client waits for the second piece.
TEST_F(CloudRequestTest, TheWholeExchangeHasItsTimeOut) {
  kit_.server->answer("/slow", {.status = 200, .pieces = {{0ms, "start"}, {60s, "never"}}});
  std::string got;
  auto head = request_stream(
      cloud_request(agent({.response_timeout = 10s, .total_timeout = 300ms}), HttpMethod::Get, url("/slow")),
      {.on_body = [&](std::string_view piece) {
        got += piece;
        return true;
      }});
  ASSERT_FALSE(head);
  EXPECT_EQ(head.error().kind, HttpError::Kind::Timeout);
  EXPECT_THAT(head.error().display(), HasSubstr("timed out"));
  EXPECT_EQ(got, "start");  // what came stays delivered
}

// Each certificate must be turned down during the handshake. That gives kind Connect, and the
// server records no request, so neither address nor headers were handed to it.
TEST_F(CloudRequestTest, TlsRefusesServersTheRootsDoNotVouchFor) {
  const std::vector<std::pair<std::string, fakes::CertifiedKey>> leaves = {
      {"another CA", kit_.certificates.untrusted},
      {"expired", kit_.certificates.expired},
      {"another name", kit_.certificates.other_name},
  };
  for (const auto& [name, leaf] : leaves) {
    auto server = serve(leaf);
    auto reply = request_read(cloud_request(responding_agent(), HttpMethod::Get, server->url("https", "/x")), kMaxBody);
    ASSERT_FALSE(reply) << name;
    EXPECT_EQ(reply.error().kind, HttpError::Kind::Connect) << name << ": " << reply.error().display();
    EXPECT_EQ(server->requests().size(), 0u) << name;
  }
}

// SSL_CERT_FILE and SSL_CERT_DIR are where OpenSSL looks for a replacement trust store. Here they
// point at the fixture's CA, so a client that read them would accept the server, and the request
// would arrive.
TEST_F(CloudRequestTest, TheBuiltInRootsAndNotTheSystemStoreDecide) {
  ::setenv("SSL_CERT_FILE", kit_.certificates.ca.c_str(), 1);
  ::setenv("SSL_CERT_DIR", kit_.certificates.ca.parent_path().c_str(), 1);
  auto reply = request_read(cloud_request(HttpAgent(), HttpMethod::Get, url("/x")), kMaxBody);
  ::unsetenv("SSL_CERT_FILE");
  ::unsetenv("SSL_CERT_DIR");
  // The variables are cleared before this line because a failed ASSERT leaves the test at once,
  // and later tests in the process would inherit them.
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().kind, HttpError::Kind::Connect) << reply.error().display();
  EXPECT_EQ(kit_.server->requests().size(), 0u);
}

TEST_F(CloudRequestTest, ABrokenReplyIsAClearFailure) {
  struct Case {
    std::string name;
    HttpAnswer answer;
  };
  // The escape \x01b takes in the b as a hex digit, so that header value is an "a" and the single
  // control byte 0x1B. The huge head carries a value of 204,800 bytes, and the cut body promises
  // 100 bytes but brings 9.
  const std::vector<Case> cases = {
      {"status line", {.raw = "HTTP/1.1 abc\r\n\r\n"}},
      {"no status line", {.raw = "hello\r\n\r\n"}},
      {"header without a colon", {.raw = "HTTP/1.1 200 OK\r\nno colon here\r\nContent-Length: 0\r\n\r\n"}},
      {"control byte in a header", {.raw = std::string("HTTP/1.1 200 OK\r\nX-A: a\x01b\r\nContent-Length: 0\r\n\r\n")}},
      {"huge head", {.raw = "HTTP/1.1 200 OK\r\nX-Big: " + std::string(200 * 1024, 'a') + "\r\n\r\n"}},
      {"cut body", {.raw = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly this"}},
      {"dropped", {.drop = true}},
  };
  // The answer for the one path is set anew in each round, and a new agent is built, so no
  // connection from an earlier broken exchange is used again.
  for (const Case& c : cases) {
    kit_.server->answer("/broken", c.answer);
    auto reply = request_read(cloud_request(responding_agent(), HttpMethod::Get, url("/broken")), kMaxBody);
    ASSERT_FALSE(reply) << c.name;
    EXPECT_EQ(reply.error().kind, HttpError::Kind::Transfer) << c.name << ": " << reply.error().display();
    EXPECT_FALSE(reply.error().display().empty()) << c.name;
  }
}

// The exception stops inside request_stream and comes back as kind Reader, so it does not unwind
// into the caller. Its to_error form is Internal and not a network failure.
TEST_F(CloudRequestTest, AReaderThatThrowsFailsTheExchange) {
  kit_.server->answer("/x", {.status = 200, .body = "b"});
  auto head = request_stream(cloud_request(responding_agent(), HttpMethod::Get, url("/x")),
                             {.on_body = [](std::string_view) -> bool { throw std::runtime_error("boom"); }});
  ASSERT_FALSE(head);
  EXPECT_EQ(head.error().kind, HttpError::Kind::Reader);
  EXPECT_EQ(to_error(head.error()).kind, ErrorKind::Internal);
}

TEST_F(CloudRequestTest, ARefusedConnectionIsAConnectFailure) {
  // The port is read while the server is still up; once it has stopped, connecting there is
  // refused.
  const std::uint16_t port = kit_.server->port();
  kit_.server->stop();  // and no port is left open
  auto reply = request_read(
      cloud_request(responding_agent(), HttpMethod::Get, "https://127.0.0.1:" + std::to_string(port) + "/x"), kMaxBody);
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().kind, HttpError::Kind::Connect);
  EXPECT_THAT(reply.error().display(), HasSubstr("127.0.0.1"));
}

// The key travels in the query, the header and the JSON body, and some replies send it back. Nine
// different failures are collected, and none of their texts may repeat it.
TEST_F(CloudRequestTest, NoFailureTextHoldsTheKey) {
  const std::string key(kCloudRequestKey);
  kit_.server->answer("/busy", {.status = 503, .body = key});
  kit_.server->answer("/slow", {.stall = true});
  kit_.server->answer("/broken", {.raw = "HTTP/1.1 200 OK\r\n" + key + "\r\n\r\n"});
  kit_.server->answer("/cut", {.raw = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + key});
  auto untrusted = serve(kit_.certificates.untrusted);
  const std::string query = "?key=" + key;
  std::vector<std::string> texts;
  auto collect = [&](const HttpAgent& each, const std::string& address, std::string_view value = kCloudRequestKey) {
    CloudRequest request = cloud_request(each, HttpMethod::Post, address);
    request_header(request, "x-goog-api-key", value);
    request_json(request, {{"key", key}});
    // The limit of 8 bytes is there for the last call: its agent accepts the 503, so the body is
    // read, and the 20 bytes of the key exceed the limit.
    auto reply = request_read(request, 8);
    if (!reply) texts.push_back(reply.error().display());
  };
  collect(agent(), url("/busy" + query));
  collect(agent({.total_timeout = 200ms}), url("/slow" + query));
  collect(agent(), url("/broken" + query));
  collect(agent(), url("/cut" + query));
  collect(agent(), untrusted->url("https", "/x" + query));
  collect(agent(), url("/x" + query), key + "\n");
  collect(agent(), kit_.server->url("http", "/x" + query));
  collect(agent(), "https://127.0.0.1:1/x" + query);
  collect(responding_agent(), url("/busy" + query));  // a body longer than 8 bytes
  // collect records failures and skips successes, so nine texts prove that each of the nine calls
  // failed.
  EXPECT_EQ(texts.size(), 9u);
  for (const std::string& text : texts) {
    EXPECT_FALSE(text.empty());
    EXPECT_THAT(text, Not(HasSubstr(key))) << text;
    // Finding "key=" would show that the address was quoted with its query, even if the key itself
    // had been shortened.
    EXPECT_THAT(text, Not(HasSubstr("key="))) << text;
  }
}

}  // namespace
}  // namespace tavro::cloud
