#include "sharing/nearby/confirmation_route.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/clock.h"
#include "sharing/testing/raw_client.h"

namespace tavro::app::sharing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::RawConnection;
using testing::RawExchange;

constexpr std::string_view kConfirmationRouteToken = "0123456789abcdef0123456789abcdef";
constexpr std::string_view kConfirmationRouteHost = "127.0.0.1:5000";
constexpr std::string_view kOrigin = "http://127.0.0.1:5000";

struct Reply {
  std::string status;
  std::string content_type;
  std::string body;
  json value() const { return json::parse(body, nullptr, false); }
};

// Ask: one request over a real connection; the headers as given (names in any case), each line ended here.
struct Ask {
  std::string method = "POST";
  std::string route = "confirmation/join";
  std::vector<std::string> headers = {"Origin: http://127.0.0.1:5000", "Content-Type: application/json"};
  std::string body = "{}";
  bool length = true;  // a Content-Length of the body's size
};

Reply send(const std::shared_ptr<NearbyServer>& server, const Ask& ask) {
  std::string bytes = ask.method + " /" + std::string(kConfirmationRouteToken) + "/" + ask.route +
                      " HTTP/1.1\r\nHost: " + std::string(kConfirmationRouteHost) + "\r\n";
  for (const std::string& header : ask.headers) bytes += header + "\r\n";
  if (ask.length) bytes += "Content-Length: " + std::to_string(ask.body.size()) + "\r\n";
  bytes += "\r\n" + ask.body;
  RawConnection connection(server, false);
  const RawExchange got = connection.exchange(bytes);
  Reply reply;
  const std::size_t line_end = got.bytes.find("\r\n");
  const std::size_t head_end = got.bytes.find("\r\n\r\n");
  if (line_end == std::string::npos || head_end == std::string::npos) return reply;
  reply.status = got.bytes.substr(std::string_view("HTTP/1.1 ").size(), line_end - 9);
  const std::string head = got.bytes.substr(0, head_end);
  const std::size_t type = head.find("Content-Type: ");
  if (type != std::string::npos) {
    reply.content_type = head.substr(type + 14, head.find("\r\n", type) - type - 14);
  }
  reply.body = got.bytes.substr(head_end + 4);
  return reply;
}

struct ConfirmationRouteTest : ::testing::Test {
  ConfirmationRouteTest() {
    server->token = kConfirmationRouteToken;
    server->host = kConfirmationRouteHost;
    server->texts = page_texts_clean({});
    server->server_translation = std::make_shared<std::atomic<bool>>(false);
    server->clock = &clock;
    server->confirmations_open.store(true);
  }
  // join: a join that must work: its capability and recipient.
  std::pair<std::string, std::string> join() {
    const Reply got = send(server, {});
    EXPECT_EQ(got.status, "200 OK") << got.body;
    const json value = got.value();
    if (!value.is_object() || !value.contains("capability")) return {};
    return {value["capability"], value["recipient"]};
  }
  Ask poll(const std::string& capability) {
    return {.method = "GET",
            .route = "confirmation/poll",
            .headers = {"X-Tavro-Confirmation: " + capability},
            .body = "",
            .length = false};
  }
  Ask answer(const std::string& capability, const json& body) {
    return {.method = "POST",
            .route = "confirmation/answer",
            .headers = {"Origin: http://127.0.0.1:5000", "Content-Type: application/json",
                        "x-tavro-confirmation: " + capability},
            .body = body.dump()};
  }

  base::ManualClock clock;
  std::shared_ptr<NearbyServer> server = std::make_shared<NearbyServer>();
};

TEST_F(ConfirmationRouteTest, RefusesRequestsThatAreNotTheSameOriginsJson) {
  struct Case {
    std::string what;
    Ask ask;
  };
  auto join_with = [](std::vector<std::string> headers, std::string body = "{}", bool length = true) {
    return Ask{.method = "POST",
               .route = "confirmation/join",
               .headers = std::move(headers),
               .body = std::move(body),
               .length = length};
  };
  const std::string origin = std::string("Origin: ") + std::string(kOrigin);
  const std::string type = "Content-Type: application/json";
  const std::vector<Case> cases = {
      {"a charset parameter", join_with({origin, type + "; charset=utf-8"})},
      {"the type in capitals", join_with({origin, "Content-Type: Application/JSON"})},
      {"text/plain", join_with({origin, "Content-Type: text/plain"})},
      {"no type", join_with({origin})},
      {"another port", join_with({"Origin: http://127.0.0.1:5001", type})},
      {"https", join_with({"Origin: https://127.0.0.1:5000", type})},
      {"a trailing slash", join_with({"Origin: http://127.0.0.1:5000/", type})},
      {"no Origin", join_with({type})},
      {"a null Origin", join_with({"Origin: null", type})},
      {"no length", join_with({origin, type}, "", false)},
      {"same-site", join_with({origin, type, "Sec-Fetch-Site: same-site"})},
      {"cross-site", join_with({origin, type, "Sec-Fetch-Site: cross-site"})},
      {"a space between the braces", join_with({origin, type}, "{ }")},
      {"a line break after them", join_with({origin, type}, "{}\n")},
      {"an empty body", join_with({origin, type}, "")},
      {"GET on join", Ask{.method = "GET", .route = "confirmation/join", .headers = {}, .body = "", .length = false}},
      {"GET on answer",
       Ask{.method = "GET", .route = "confirmation/answer", .headers = {}, .body = "", .length = false}},
      {"POST on poll", Ask{.method = "POST", .route = "confirmation/poll", .headers = {origin, type}, .body = "{}"}},
      {"PUT on join", Ask{.method = "PUT", .route = "confirmation/join", .headers = {origin, type}, .body = "{}"}},
      {"another route",
       Ask{.method = "GET", .route = "confirmation/status", .headers = {}, .body = "", .length = false}},
      {"a poll cross-site", Ask{.method = "GET",
                                .route = "confirmation/poll",
                                .headers = {"Sec-Fetch-Site: none"},
                                .body = "",
                                .length = false}},
  };
  for (const Case& c : cases) {
    const Reply got = send(server, c.ask);
    EXPECT_EQ(got.status, "400 Bad Request") << c.what;
    EXPECT_EQ(got.body, "Bad request") << c.what;
  }
  EXPECT_TRUE(server->confirmations.read([](const ConfirmationStore& s) noexcept { return s.recipients.empty(); }));
}

TEST_F(ConfirmationRouteTest, ThePauseIsTestedBeforeTheBodyAndTheCapability) {
  server->confirmations_open.store(false);
  for (const std::string body : {"{}", "{ }", "{}\n"}) {
    const Reply got = send(server, Ask{.body = body});
    EXPECT_EQ(got.status, "409 Conflict") << body;
    EXPECT_EQ(got.content_type, "application/json; charset=utf-8");
    EXPECT_EQ(got.body, R"({"error":"confirmations-paused"})") << body;
  }
  EXPECT_EQ(send(server, poll("")).body, R"({"error":"confirmations-paused"})");
  // The method and header checks still come first.
  EXPECT_EQ(send(server, Ask{.method = "GET", .headers = {}, .body = "", .length = false}).status, "400 Bad Request");
  server->running.store(false);
  const Reply stopping = send(server, {});
  EXPECT_EQ(stopping.status, "404 Not Found");
  EXPECT_EQ(stopping.body, "Not found");
}

TEST_F(ConfirmationRouteTest, JoinsPollsAndAnswersWithTheWordsOnEvery200) {
  const json words = server->texts.confirmation;
  ASSERT_FALSE(words.empty());
  const Reply joined = send(server, Ask{.headers = {std::string("Origin: ") + std::string(kOrigin),
                                                    "Content-Type: application/json", "Sec-Fetch-Site: same-origin"}});
  ASSERT_EQ(joined.status, "200 OK");
  EXPECT_EQ(joined.content_type, "application/json; charset=utf-8");
  const json value = joined.value();
  EXPECT_EQ(value["words"], words);
  EXPECT_EQ(value.size(), 3u);
  EXPECT_TRUE(joined.body.starts_with(R"({"capability":")")) << joined.body;
  const std::string capability = value["capability"];
  const std::string recipient = value["recipient"];
  EXPECT_EQ(capability.size(), 32u);
  EXPECT_EQ(recipient.size(), 32u);

  const Reply empty = send(server, poll(capability));
  EXPECT_EQ(empty.status, "200 OK");
  EXPECT_EQ(empty.value(), (json{{"card", nullptr}, {"words", words}}));
  Ask same_origin = poll(capability);
  same_origin.headers.push_back("Sec-Fetch-Site: same-origin");
  EXPECT_EQ(send(server, same_origin).status, "200 OK");

  // A card for this browser, then its answer.
  std::string card, revision;
  server->confirmations.with([&](ConfirmationStore& store) noexcept {
    confirmation_record_line(store, {{"kind", "line"}, {"id", 4}, {"source", "hi"}, {"target", "hola"}});
    revision = confirmation_caption(store, 4)->revision;
    (void)confirmation_send(store, 4, revision, recipient, clock.now(), &random_token);
    card = store.card->id;
  });
  const json polled = send(server, poll(capability)).value();
  EXPECT_EQ(polled["card"]["id"], card);
  EXPECT_EQ(polled["card"]["caption"]["target"], "hola");
  EXPECT_EQ(polled["words"], words);

  const Reply accepted =
      send(server, answer(capability, {{"card", card}, {"revision", revision}, {"choice", "correct"}}));
  EXPECT_EQ(accepted.status, "200 OK");
  EXPECT_EQ(accepted.value(), (json{{"accepted", true}, {"words", words}}));
  const Reply again = send(server, answer(capability, {{"card", card}, {"revision", revision}, {"choice", "correct"}}));
  EXPECT_EQ(again.status, "409 Conflict");
  EXPECT_EQ(again.body, R"({"error":"already-answered"})");
  // The capability never reaches the answer of another request.
  EXPECT_EQ(send(server, poll(capability)).body.find(capability), std::string::npos);
}

TEST_F(ConfirmationRouteTest, StoreWordsAnswer409) {
  const auto [capability, recipient] = join();
  struct Case {
    std::string what;
    Ask ask;
    std::string body;
  };
  Ask no_header = poll("");
  no_header.headers.clear();
  const std::vector<Case> cases = {
      {"a poll without the header", no_header, R"({"error":"unauthorized"})"},
      {"a guessed capability", poll(std::string(32, 'a')), R"({"error":"unauthorized"})"},
      {"an answer without a card", answer(capability, {{"card", "c"}, {"revision", "r"}, {"choice", "correct"}}),
       R"({"error":"stale-card"})"},
      {"an answer that repeats a key",
       Ask{.method = "POST",
           .route = "confirmation/answer",
           .headers = {std::string("Origin: ") + std::string(kOrigin), "Content-Type: application/json",
                       "X-Tavro-Confirmation: " + capability},
           .body = R"({"card":"c","revision":"r","choice":"correct","choice":"correct"})"},
       R"({"error":"invalid-answer"})"},
  };
  for (const Case& c : cases) {
    const Reply got = send(server, c.ask);
    EXPECT_EQ(got.status, "409 Conflict") << c.what;
    EXPECT_EQ(got.body, c.body) << c.what;
  }
  for (int i = 0; i < 3; ++i) join();
  EXPECT_EQ(send(server, {}).body, R"({"error":"peer-capacity"})");
  // A stale capability: 30 s without a poll.
  clock.advance(30s);
  EXPECT_EQ(send(server, poll(capability)).body, R"({"error":"unauthorized"})");
  EXPECT_EQ(send(server, {}).status, "200 OK");
}

}  // namespace
}  // namespace tavro::app::sharing
