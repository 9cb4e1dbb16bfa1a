#include "cloud/stream.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fakes/cloud/fake_cloud_server.h"
#include "fakes/cloud/server_fixture.h"

namespace tavro::cloud {
namespace {

using fakes::FakeCloudServer;
using fakes::RecordedMessage;
using fakes::WsAction;
using fakes::WsRoute;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

constexpr auto kTimeout = std::chrono::seconds(5);

// A fake server with the test CA's leaf for 127.0.0.1, and the roots that trust it.
class StreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kit_.trust());
    start({.certificate = kit_.certificates.local});
  }

  void start(fakes::FakeServerOptions options) {
    kit_.server.reset();
    kit_.server = fakes::started_server(std::move(options));
    ASSERT_TRUE(kit_.server);
  }

  // echo: a websocket path whose server sends back each data message it gets.
  void echo(const std::string& path) {
    kit_.server->websocket(path, {.on_message = [](const RecordedMessage& message) {
                             return std::vector<WsAction>{message.kind == RecordedMessage::Kind::Text
                                                              ? WsAction::text(message.data)
                                                              : WsAction::binary(message.data)};
                           }});
  }

  Result<CloudStream> connect(const std::string& path, std::string_view authorization = "Bearer t0ken") {
    return stream_connect(kit_.server->url("wss", path), kTimeout, authorization, 3600, kit_.roots);
  }

  // read: the next message within five seconds.
  Result<std::optional<nlohmann::json>> read(CloudStream& stream) {
    return stream_read_until(stream, std::chrono::steady_clock::now() + kTimeout);
  }

  fakes::ServerKit kit_;
};

TEST_F(StreamTest, SendsJsonCompactWithSortedKeysAndReadsTheAnswer) {
  echo("/listen");
  auto stream = connect("/listen");
  ASSERT_TRUE(stream) << stream.error().message;
  nlohmann::json value = nlohmann::json::object();
  value["b"] = 1;
  value["a"] = 2;
  ASSERT_TRUE(stream_send_json(*stream, value));
  auto answer = read(*stream);
  ASSERT_TRUE(answer) << answer.error().message;
  ASSERT_TRUE(*answer);
  EXPECT_EQ(**answer, value);
  ASSERT_TRUE(kit_.server->await_messages(1));
  EXPECT_EQ(kit_.server->messages().at(0).data, R"({"a":2,"b":1})");
  EXPECT_EQ(kit_.server->messages().at(0).kind, RecordedMessage::Kind::Text);
  stream_close(*stream);
}

TEST_F(StreamTest, OpensWithTheAuthorizationAndTheWebsocketHeadersOnly) {
  echo("/v1/listen");
  auto stream = connect("/v1/listen?lang=ko&x=1", "Bearer abc\t\xc3\xa9");
  ASSERT_TRUE(stream) << stream.error().message;
  ASSERT_TRUE(kit_.server->await_requests(1));
  const auto request = kit_.server->requests().at(0);
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.target, "/v1/listen?lang=ko&x=1");
  EXPECT_EQ(request.header("authorization"), "Bearer abc\t\xc3\xa9");
  EXPECT_EQ(request.header("host"), "127.0.0.1:" + std::to_string(kit_.server->port()));
  EXPECT_EQ(request.header("sec-websocket-version"), "13");
  EXPECT_EQ(request.header("sec-websocket-key").size(), 24u);
  EXPECT_FALSE(request.has_header("user-agent"));
}

TEST_F(StreamTest, AnEmptyAuthorizationSendsNoHeader) {
  echo("/listen");
  ASSERT_TRUE(connect("/listen", ""));
  ASSERT_TRUE(kit_.server->await_requests(1));
  EXPECT_FALSE(kit_.server->requests().at(0).has_header("authorization"));
}

TEST_F(StreamTest, TheExpiryIsTheStartAdvancedByTheLifetime) {
  echo("/listen");
  base::ManualClock clock;
  const base::SteadyTime start = clock.now();
  auto stream = stream_connect(kit_.server->url("wss", "/listen"), kTimeout, "Bearer t", 90, kit_.roots, clock);
  ASSERT_TRUE(stream) << stream.error().message;
  EXPECT_EQ(stream->expires_at, start + std::chrono::seconds(90));
  // A lifetime past what an instant can hold saturates instead of failing.
  auto lasting =
      stream_connect(kit_.server->url("wss", "/listen"), kTimeout, "Bearer t", UINT64_MAX, kit_.roots, clock);
  ASSERT_TRUE(lasting) << lasting.error().message;
  EXPECT_EQ(lasting->expires_at, base::SteadyTime::max());
}

TEST(StreamExpiry, SaturatesAtTheLatestInstant) {
  const base::SteadyTime start = std::chrono::steady_clock::now();
  EXPECT_EQ(stream_expiry(start, 0), start);
  EXPECT_EQ(stream_expiry(start, 3600), start + std::chrono::hours(1));
  EXPECT_EQ(stream_expiry(start, UINT64_MAX), base::SteadyTime::max());
  EXPECT_EQ(stream_expiry(base::SteadyTime::max(), 1), base::SteadyTime::max());
  const auto room = std::chrono::floor<std::chrono::seconds>(base::SteadyTime::max() - start).count();
  EXPECT_EQ(stream_expiry(start, static_cast<std::uint64_t>(room)), start + std::chrono::seconds(room));
  EXPECT_EQ(stream_expiry(start, static_cast<std::uint64_t>(room) + 1), base::SteadyTime::max());
}

TEST(StreamReadWait, RoundsUpToWholeMillisecondsAndNeverWaitsZero) {
  struct Case {
    base::Duration left;
    std::chrono::milliseconds wait;
  };
  const std::vector<Case> cases = {
      {300us, 1ms}, {0ns, 1ms}, {1ns, 1ms}, {1ms, 1ms}, {1200us, 2ms}, {-5ms, 1ms}, {5s, 5000ms},
  };
  for (const Case& c : cases) EXPECT_EQ(stream_read_wait(c.left), c.wait) << c.left.count();
}

TEST(StreamCloseReason, KeepsTheFirst120Characters) {
  struct Case {
    std::string reason, kept;
  };
  const std::string e_acute = "\xc3\xa9";
  std::string many_accents;
  for (int i = 0; i < 130; ++i) many_accents += e_acute;
  const std::vector<Case> cases = {
      {"", ""},
      {"going away", "going away"},
      {std::string(200, 'x'), std::string(120, 'x')},
      {std::string(120, 'y'), std::string(120, 'y')},
      {many_accents, many_accents.substr(0, 240)},  // characters, not bytes
      {std::string(119, 'z') + "\xf0\x9f\x99\x82" + "tail", std::string(119, 'z') + "\xf0\x9f\x99\x82"},
      {std::string(130, '\xff'), std::string(120, '\xff')},  // a byte that is not UTF-8 counts as one
  };
  for (const Case& c : cases) EXPECT_EQ(stream_close_reason(c.reason), c.kept) << c.reason.size();
}

TEST_F(StreamTest, ReadsJsonUntilTheDeadlineAndSkipsWhatIsNotJson) {
  kit_.server->websocket(
      "/listen", {.on_open = {WsAction::text("not json"), WsAction::text("{} x"), WsAction::text(" {\"n\":1}\n"),
                              WsAction::binary(R"({"n":2})"), WsAction::text("[" + std::string(127, '[') + "]")}});
  auto stream = connect("/listen");
  ASSERT_TRUE(stream) << stream.error().message;
  auto first = read(*stream);
  ASSERT_TRUE(first && *first);
  EXPECT_EQ(**first, (nlohmann::json{{"n", 1}}));
  auto second = read(*stream);
  ASSERT_TRUE(second && *second);  // binary JSON counts like text
  EXPECT_EQ(**second, (nlohmann::json{{"n", 2}}));
  // The 128 levels are skipped too, so nothing else comes.
  auto nothing = stream_read_until(*stream, std::chrono::steady_clock::now() + 50ms);
  ASSERT_TRUE(nothing) << nothing.error().message;
  EXPECT_FALSE(*nothing);
}

TEST_F(StreamTest, APassedDeadlineReturnsNothingWithoutReading) {
  kit_.server->websocket("/listen", {.on_open = {WsAction::text(R"({"ready":true})")}});
  auto stream = connect("/listen");
  ASSERT_TRUE(stream) << stream.error().message;
  ASSERT_TRUE(kit_.server->await_requests(1));
  base::ManualClock clock;
  auto past = stream_read_until(*stream, clock.now() - 1ms, clock);
  ASSERT_TRUE(past);
  EXPECT_FALSE(*past);
  auto at_deadline = stream_read_until(*stream, clock.now(), clock);
  ASSERT_TRUE(at_deadline);
  EXPECT_FALSE(*at_deadline);
  auto later = read(*stream);  // the message was there all along
  ASSERT_TRUE(later && *later);
  EXPECT_EQ(**later, (nlohmann::json{{"ready", true}}));
}

TEST_F(StreamTest, ASubMillisecondDeadlineWaitsAboutAMillisecond) {
  echo("/listen");
  auto stream = connect("/listen");
  ASSERT_TRUE(stream) << stream.error().message;
  const auto before = std::chrono::steady_clock::now();
  auto nothing = stream_read_until(*stream, before + 300us);
  const auto waited = std::chrono::steady_clock::now() - before;
  ASSERT_TRUE(nothing);
  EXPECT_FALSE(*nothing);
  EXPECT_LT(waited, 500ms);  // 1 ms, with room for a loaded machine
}

TEST_F(StreamTest, AReadThatTimesOutLeavesTheStreamUsable) {
  // The message arrives in two parts with a pause between: the first read ends at its deadline half-way.
  const std::string frame = std::string("\x81\x0b") + R"({"late":1})" + " ";
  kit_.server->websocket("/listen", {.on_message = [frame](const RecordedMessage&) {
                           return std::vector<WsAction>{WsAction::raw(frame.substr(0, 5)), WsAction::wait(300ms),
                                                        WsAction::raw(frame.substr(5))};
                         }});
  auto stream = connect("/listen");
  ASSERT_TRUE(stream) << stream.error().message;
  ASSERT_TRUE(stream_send_text(*stream, "go"));
  ASSERT_TRUE(kit_.server->await_messages(1));
  auto early = stream_read_until(*stream, std::chrono::steady_clock::now() + 20ms);
  ASSERT_TRUE(early) << early.error().message;
  EXPECT_FALSE(*early);
  auto whole = read(*stream);
  ASSERT_TRUE(whole) << whole.error().message;
  ASSERT_TRUE(*whole);
  EXPECT_EQ(**whole, (nlohmann::json{{"late", 1}}));
  ASSERT_TRUE(stream_send_text(*stream, "still open"));
}

TEST_F(StreamTest, AnswersPingsAndSkipsThem) {
  kit_.server->websocket("/listen", {.on_open = {WsAction::ping("p1"), WsAction::text(R"({"after":"ping"})")}});
  auto stream = connect("/listen");
  ASSERT_TRUE(stream) << stream.error().message;
  auto message = read(*stream);
  ASSERT_TRUE(message && *message);
  EXPECT_EQ(**message, (nlohmann::json{{"after", "ping"}}));
  ASSERT_TRUE(stream_send_text(*stream, "{}"));  // the server reads again, and so sees the pong
  ASSERT_TRUE(kit_.server->await_messages(2));
  const auto messages = kit_.server->messages();
  EXPECT_EQ(messages.at(0).kind, RecordedMessage::Kind::Pong);
  EXPECT_EQ(messages.at(0).data, "p1");
}

struct CloseCase {
  std::string name;
  WsAction action;
  std::string first_error;
};

TEST_F(StreamTest, ACloseMessageEndsTheStreamWithItsReason) {
  const std::string long_reason(123, 'r');  // the longest a close message can carry
  const std::vector<CloseCase> cases = {
      {"reason", WsAction::close(1000, "bye"), "stream: the session closed bye"},
      {"cut", WsAction::close(1001, long_reason), "stream: the session closed " + long_reason.substr(0, 120)},
      {"bare", WsAction::close(), "stream: the session closed "},
  };
  for (const CloseCase& c : cases) {
    kit_.server->websocket("/" + c.name, {.on_open = {c.action}});
    auto stream = connect("/" + c.name);
    ASSERT_TRUE(stream) << stream.error().message;
    auto closed = read(*stream);
    ASSERT_FALSE(closed) << c.name;
    EXPECT_EQ(closed.error().message, c.first_error) << c.name;
    auto again = read(*stream);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().message, "stream: the session closed") << c.name;
    auto send = stream_send_text(*stream, "{}");
    ASSERT_FALSE(send);
    EXPECT_EQ(send.error().message, "stream: the session closed") << c.name;
  }
}

TEST_F(StreamTest, AnOverlongCloseReasonBreaksTheProtocol) {
  // 200 characters cannot ride in a close message (at most 123 bytes): the library refuses the frame.
  kit_.server->websocket("/listen", {.on_open = {WsAction::raw(fakes::close_frame(1000, std::string(200, 'x')))}});
  auto stream = connect("/listen");
  ASSERT_TRUE(stream) << stream.error().message;
  auto closed = read(*stream);
  ASSERT_FALSE(closed);
  EXPECT_THAT(closed.error().message, StartsWith("stream: "));
  EXPECT_THAT(closed.error().message, Not(HasSubstr("the session closed")));
}

TEST_F(StreamTest, AnEndWithoutACloseMessageIsAFailure) {
  kit_.server->websocket("/listen", {.on_open = {WsAction::drop()}});
  auto stream = connect("/listen");
  ASSERT_TRUE(stream) << stream.error().message;
  auto ended = read(*stream);
  ASSERT_FALSE(ended);
  EXPECT_THAT(ended.error().message, StartsWith("stream: "));
  EXPECT_NE(ended.error().message, "stream: the session closed");
  EXPECT_EQ(read(*stream).error().message, "stream: the session closed");
}

TEST_F(StreamTest, ASendToAPeerThatStopsReadingFailsAtItsDeadline) {
  start({.certificate = kit_.certificates.local, .receive_buffer = 4096});
  kit_.server->websocket("/listen", {.on_open = {WsAction::stop_reading()}});
  auto stream = stream_connect(kit_.server->url("wss", "/listen"), 300ms, "Bearer t", 60, kit_.roots);
  ASSERT_TRUE(stream) << stream.error().message;
  const std::vector<std::uint8_t> audio(32 * 1024 * 1024, 0x11);
  const auto before = std::chrono::steady_clock::now();
  Result<void> sent;
  for (int i = 0; i < 4 && sent; ++i) sent = stream_send_binary(*stream, audio);
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error().message, "stream: the send did not finish in time");
  EXPECT_EQ(sent.error().kind, ErrorKind::Timeout);
  EXPECT_LT(std::chrono::steady_clock::now() - before, 30s);
  EXPECT_EQ(stream_send_json(*stream, {}).error().message, "stream: the session closed");
  stream_close(*stream);  // nothing left to send: returns at once
}

TEST_F(StreamTest, CloseSendsABareCloseMessageWithoutWaitingForTheReply) {
  kit_.server->websocket(
      "/quiet", {.on_message = [](const RecordedMessage&) { return std::vector<WsAction>{WsAction::stop_reading()}; }});
  echo("/listen");
  auto stream = connect("/listen");
  ASSERT_TRUE(stream) << stream.error().message;
  stream_close(*stream);
  ASSERT_TRUE(kit_.server->await_messages(1));
  EXPECT_EQ(kit_.server->messages().at(0).kind, RecordedMessage::Kind::Close);
  EXPECT_EQ(kit_.server->messages().at(0).code, 0);
  EXPECT_EQ(kit_.server->messages().at(0).data, "");
  EXPECT_EQ(stream_send_json(*stream, {}).error().message, "stream: the session closed");
  EXPECT_EQ(read(*stream).error().message, "stream: the session closed");

  // A server that never answers the close does not hold the caller.
  auto quiet = connect("/quiet");
  ASSERT_TRUE(quiet) << quiet.error().message;
  ASSERT_TRUE(stream_send_text(*quiet, "stop reading"));
  ASSERT_TRUE(kit_.server->await_messages(2));
  const auto before = std::chrono::steady_clock::now();
  stream_close(*quiet);
  EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
}

TEST_F(StreamTest, ACloseWhileTheServiceIsStillSendingReturns) {
  // A burst of small messages and then silence: the close finds whole messages already in the buffers, which
  // complete the cancelled read; a read started after them would wait for the silent service for ever.
  kit_.server->websocket("/burst", {.on_message = [](const RecordedMessage&) {
                           std::vector<WsAction> burst(2000, WsAction::text(R"({"tokens":[]})"));
                           burst.push_back(WsAction::stop_reading());
                           return burst;
                         }});
  auto stream = connect("/burst");
  ASSERT_TRUE(stream) << stream.error().message;
  ASSERT_TRUE(stream_send_text(*stream, "go"));
  auto first = read(*stream);
  ASSERT_TRUE(first && *first);
  const auto before = std::chrono::steady_clock::now();
  stream_close(*stream);
  EXPECT_LT(std::chrono::steady_clock::now() - before, kTimeout + 2s);
  EXPECT_EQ(read(*stream).error().message, "stream: the session closed");
}

}  // namespace
}  // namespace tavro::cloud
