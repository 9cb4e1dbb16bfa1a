#include "sharing/nearby/nearby_connection.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/clock.h"
#include "sharing/testing/raw_client.h"
#include "sharing/testing/texts_testing.h"

namespace tavro::app::sharing {
namespace {

using namespace std::chrono_literals;
using testing::RawConnection;
using testing::RawExchange;
using testing::repeated;

constexpr std::string_view kNearbyConnectionToken = "0123456789abcdef0123456789abcdef";
constexpr std::string_view kHostLine = "Host: 127.0.0.1:5000\r\n";

std::shared_ptr<NearbyServer> nearby_connection_share(base::Clock* clock = nullptr) {
  auto server = std::make_shared<NearbyServer>();
  server->token = kNearbyConnectionToken;
  server->host = "127.0.0.1:5000";
  server->texts = page_texts_clean({});
  server->server_translation = std::make_shared<std::atomic<bool>>(false);
  if (clock != nullptr) server->clock = clock;
  return server;
}

std::string get(std::string_view target, std::string_view version = "HTTP/1.1", std::string_view headers = kHostLine) {
  return "GET " + std::string(target) + " " + std::string(version) + "\r\n" + std::string(headers) + "\r\n";
}

std::string page_target(std::string_view route = "") {
  return "/" + std::string(kNearbyConnectionToken) + "/" + std::string(route);
}

// status_of: the status line the server sent, empty for none.
std::string status_of(const RawExchange& got) { return got.bytes.substr(0, got.bytes.find("\r\n")); }

TEST(NearbyConnection, ClosesAMalformedRequestWithoutAByte) {
  struct Case {
    std::string what;
    std::string bytes;
    bool end_writing = false;  // the client ends its stream after the bytes
  };
  const std::string host = std::string(kHostLine);
  const std::vector<Case> cases = {
      {"a space after the version", get(page_target(), "HTTP/1.1 ")},
      {"three spaces", "GET  " + page_target() + " HTTP/1.1\r\n" + host + "\r\n"},
      {"version 2.0", get(page_target(), "HTTP/2.0")},
      {"version in lower case", get(page_target(), "http/1.1")},
      {"no version", "GET " + page_target() + "\r\n" + host + "\r\n"},
      {"a header without a colon", get(page_target(), "HTTP/1.1", "Host 127.0.0.1:5000\r\n")},
      {"a name with a space", get(page_target(), "HTTP/1.1", "Host : 127.0.0.1:5000\r\n")},
      {"two Host headers", get(page_target(), "HTTP/1.1", host + "host: 127.0.0.1:5000\r\n")},
      {"a transfer encoding", get(page_target(), "HTTP/1.1", host + "Transfer-Encoding: chunked\r\n")},
      {"a length of 1025", get(page_target(), "HTTP/1.1", host + "Content-Length: 1025\r\n") + repeated("b", 1025)},
      {"a length with +", get(page_target(), "HTTP/1.1", host + "Content-Length: +1\r\n") + "b"},
      {"a length with -", get(page_target(), "HTTP/1.1", host + "Content-Length: -1\r\n")},
      {"an empty length", get(page_target(), "HTTP/1.1", host + "Content-Length:\r\n")},
      {"a head that is not UTF-8", get(page_target("\xfe"))},
      {"a head not ended by byte 4096", "GET / HTTP/1.1\r\nX-Pad: " + repeated("a", net::kHeadLimit)},
      {"lines ended by LF alone", "GET / HTTP/1.1\nHost: 127.0.0.1:5000\n" + repeated("X-Pad: a\n", 600)},
      {"a head cut short", "GET / HTTP/1.1\r\nHost: 127.0.0.1:5000\r\n", true},
      {"a body cut short", get(page_target(), "HTTP/1.1", host + "Content-Length: 10\r\n") + "abc", true},
      {"nothing at all", "", true},
  };
  for (const Case& c : cases) {
    RawConnection connection(nearby_connection_share(), false);
    connection.send(c.bytes);
    if (c.end_writing) connection.end_writing();
    const RawExchange got = connection.receive();
    EXPECT_EQ(got.bytes, "") << c.what;
    EXPECT_TRUE(got.closed) << c.what;
  }
}

TEST(NearbyConnection, AThrottledClientGetsNoReplyToABadHeadAnd429ToAGoodOne) {
  struct Case {
    std::string bytes;
    std::string want;
  };
  const std::vector<Case> cases = {
      {get(page_target(), "HTTP/1.2"), ""},
      {get("/nowhere"), "HTTP/1.1 429 Too Many Requests"},
      {get(page_target(), "HTTP/1.1", ""), "HTTP/1.1 429 Too Many Requests"},
  };
  for (const Case& c : cases) {
    RawConnection connection(nearby_connection_share(), true);
    const RawExchange got = connection.exchange(c.bytes);
    EXPECT_EQ(status_of(got), c.want) << c.bytes;
    EXPECT_TRUE(got.closed);
    if (!c.want.empty()) {
      EXPECT_TRUE(got.bytes.ends_with("\r\n\r\nToo many requests")) << got.bytes;
    }
  }
}

TEST(NearbyConnection, AnswersTheRequestsItAccepts) {
  struct Case {
    std::string what;
    std::string bytes;
    std::string want;
  };
  std::string exact = get(page_target(), "HTTP/1.1", std::string(kHostLine) + "X-Pad: \r\n");
  exact.insert(exact.size() - 4, repeated("a", net::kHeadLimit - exact.size()));
  const std::string body_head = get(page_target(), "HTTP/1.1", std::string(kHostLine) + "Content-Length: 1024\r\n");
  const std::vector<Case> cases = {
      {"the page", get(page_target()), "HTTP/1.1 200 OK"},
      {"HTTP/1.0 answered as 1.1", get(page_target(), "HTTP/1.0"), "HTTP/1.1 200 OK"},
      {"an empty target", "GET  HTTP/1.1\r\n" + std::string(kHostLine) + "\r\n", "HTTP/1.1 404 Not Found"},
      {"a head of exactly 4096 bytes", exact, "HTTP/1.1 200 OK"},
      {"a body of 1024 bytes", body_head + repeated("b", 1024), "HTTP/1.1 200 OK"},
      {"a length with leading zeros",
       get(page_target(), "HTTP/1.1", std::string(kHostLine) + "Content-Length: 003\r\n") + "abc", "HTTP/1.1 200 OK"},
      {"the Host in another case", get(page_target(), "HTTP/1.1", "HOST: 127.0.0.1:5000\r\n"), "HTTP/1.1 200 OK"},
      {"no Host", get(page_target(), "HTTP/1.1", ""), "HTTP/1.1 404 Not Found"},
      {"another Host", get(page_target(), "HTTP/1.1", "Host: 127.0.0.1:5001\r\n"), "HTTP/1.1 404 Not Found"},
      {"a longer Host", get(page_target(), "HTTP/1.1", "Host: 127.0.0.1:50000\r\n"), "HTTP/1.1 404 Not Found"},
  };
  ASSERT_EQ(exact.size(), net::kHeadLimit);
  for (const Case& c : cases) {
    RawConnection connection(nearby_connection_share(), false);
    const RawExchange got = connection.exchange(c.bytes);
    EXPECT_EQ(status_of(got), c.want) << c.what;
    EXPECT_TRUE(got.closed) << c.what;
  }
}

TEST(NearbyConnection, AShareBeingStoppedAnswersNotFound) {
  const std::shared_ptr<NearbyServer> server = nearby_connection_share();
  server->running.store(false);
  RawConnection connection(server, false);
  EXPECT_EQ(status_of(connection.exchange(get(page_target()))), "HTTP/1.1 404 Not Found");
}

TEST(NearbyConnection, WritesTheFixedReplyHead) {
  RawConnection connection(nearby_connection_share(), false);
  const RawExchange got = connection.exchange(get(page_target("nothing")));
  EXPECT_EQ(got.bytes,
            "HTTP/1.1 404 Not Found\r\n"
            "Content-Type: text/plain; charset=utf-8\r\n"
            "Content-Length: 9\r\n"
            "Cache-Control: no-store\r\n"
            "Referrer-Policy: no-referrer\r\n"
            "X-Content-Type-Options: nosniff\r\n"
            "X-Frame-Options: DENY\r\n"
            "Content-Security-Policy: default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; "
            "img-src 'self'; font-src 'self'; media-src blob:; base-uri 'none'; form-action 'none'; "
            "frame-ancestors 'none'\r\n"
            "Connection: close\r\n"
            "\r\n"
            "Not found");
  EXPECT_TRUE(got.closed);
}

TEST(ReplyHead, LetsOnlyAFontBeCached) {
  const std::vector<std::pair<net::HttpReply, std::string>> cases = {
      {{"200 OK", "font/woff2", "wOF2"}, "Cache-Control: private, max-age=86400\r\n"},
      {{"200 OK", "font/woff2; x", ""}, "Cache-Control: no-store\r\n"},
      {{"200 OK", "text/html; charset=utf-8", "<p>"}, "Cache-Control: no-store\r\n"},
      {net::text_reply(net::kTooManyRequests, net::kTooManyRequestsText), "Cache-Control: no-store\r\n"},
  };
  for (const auto& [reply, want] : cases) {
    const std::string head = nearby_reply_head(reply);
    EXPECT_NE(head.find(want), std::string::npos) << head;
    EXPECT_NE(head.find("Content-Length: " + std::to_string(reply.body.size()) + "\r\n"), std::string::npos);
    EXPECT_TRUE(head.ends_with("\r\nConnection: close\r\n\r\n"));
    EXPECT_EQ(std::ranges::count(head, '\n'), 10);
  }
}

// A client that stalls: the deadline is the share's clock's, 3 s after the handler started, for head and body
// alike; a time left that rounds to no microsecond counts as none.
TEST(NearbyConnection, ClosesAStalledClientAtTheDeadline) {
  struct Case {
    std::string what;
    std::string first;  // sent before the clock moves
    base::Duration wait;
    std::string rest;
    std::string want;
  };
  const std::string whole = get(page_target());
  // A body of three bytes: "a" before the clock moves, then "b" alone, which the receive already waiting takes;
  // the receive for "c" after it finds the time left.
  const std::string body_head = get(page_target(), "HTTP/1.1", std::string(kHostLine) + "Content-Length: 3\r\n");
  const std::vector<Case> cases = {
      {"in the head, past the deadline", whole.substr(0, 10), 3s, whole.substr(10), ""},
      {"in the head, less than a microsecond left", whole.substr(0, 10), 3s - 999ns, whole.substr(10), ""},
      {"in the head, in time", whole.substr(0, 10), 2900ms, whole.substr(10), "HTTP/1.1 200 OK"},
      {"in the body, past the deadline", body_head + "a", 3s, "b", ""},
      {"in the body, in time", body_head + "a", 2s, "bc", "HTTP/1.1 200 OK"},
  };
  for (const Case& c : cases) {
    base::ManualClock clock;
    RawConnection connection(nearby_connection_share(&clock), false);
    connection.send(c.first);
    ASSERT_TRUE(connection.taken()) << c.what;
    clock.advance(c.wait);
    connection.send(c.rest);
    const RawExchange got = connection.receive();
    EXPECT_EQ(status_of(got), c.want) << c.what;
    EXPECT_TRUE(got.closed) << c.what;
  }
}

}  // namespace
}  // namespace tavro::app::sharing
