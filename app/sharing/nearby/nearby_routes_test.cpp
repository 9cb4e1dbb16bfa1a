#include "sharing/nearby/nearby_routes.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/clock.h"
#include "sharing/common/font_file.h"

namespace tavro::app::sharing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr std::string_view kNearbyRoutesToken = "0123456789abcdef0123456789abcdef";

std::shared_ptr<NearbyServer> nearby_routes_share(bool talk, base::Clock* clock = nullptr) {
  auto server = std::make_shared<NearbyServer>();
  server->token = kNearbyRoutesToken;
  server->host = "127.0.0.1:5000";
  server->texts = page_texts_clean({});
  server->server_translation = std::make_shared<std::atomic<bool>>(false);
  if (talk) server->talk = std::make_shared<Talk>();
  if (clock != nullptr) server->clock = clock;
  return server;
}

std::string under(std::string_view route) { return "/" + std::string(kNearbyRoutesToken) + "/" + std::string(route); }

net::HttpReply ask(NearbyServer& server, std::string_view method, std::string_view target) {
  net::Request request;
  request.method = method;
  request.target = target;
  request.host = server.host;
  return nearby_route(request, server);
}

struct Route {
  std::string method;
  std::string target;
  std::string status;
  std::string content_type = "";  // checked when given
};

void expect_routes(NearbyServer& server, const std::vector<Route>& routes) {
  for (const Route& r : routes) {
    const net::HttpReply reply = ask(server, r.method, r.target);
    EXPECT_EQ(reply.status, r.status) << r.method << " " << r.target;
    if (!r.content_type.empty()) {
      EXPECT_EQ(reply.content_type, r.content_type) << r.method << " " << r.target;
    }
    if (reply.status == net::kNotFound) {
      EXPECT_EQ(reply.body, "Not found") << r.target;
    }
    if (reply.status == net::kMethodNotAllowed) {
      EXPECT_EQ(reply.body, "Read only") << r.target;
    }
  }
}

TEST(NearbyRoute, FindsTheTokenAndTheMeetingRoutes) {
  const std::string wrong(kNearbyRoutesToken.size(), '0');
  std::string last_differs(kNearbyRoutesToken);
  last_differs.back() = 'e';
  expect_routes(*nearby_routes_share(false),
                {
                    {"GET", "/" + std::string(kNearbyRoutesToken), "200 OK", "text/html; charset=utf-8"},
                    {"GET", under(""), "200 OK", "text/html; charset=utf-8"},
                    {"GET", under("?x=1"), "200 OK", "text/html; charset=utf-8"},
                    {"GET", "/" + std::string(kNearbyRoutesToken) + "?x=/", "200 OK"},
                    {"GET", "", "404 Not Found"},
                    {"GET", "/", "404 Not Found"},
                    {"GET", "//", "404 Not Found"},
                    {"GET", "/" + wrong + "/", "404 Not Found"},
                    {"GET", "/" + last_differs + "/", "404 Not Found"},
                    {"GET", "/" + std::string(kNearbyRoutesToken).substr(1) + "/", "404 Not Found"},
                    {"GET", "/" + std::string(kNearbyRoutesToken) + "0/", "404 Not Found"},
                    {"GET", "http://127.0.0.1:5000" + under(""), "404 Not Found"},
                    {"GET", under("%76iewer.js"), "404 Not Found"},
                    {"GET", under("viewer.js"), "200 OK", "text/javascript; charset=utf-8"},
                    {"GET", under("confirmation-viewer.js"), "200 OK", "text/javascript; charset=utf-8"},
                    {"GET", under("viewer.css"), "200 OK", "text/css; charset=utf-8"},
                    {"GET", under("tokens.css"), "200 OK", "text/css; charset=utf-8"},
                    {"GET", under("captions"), "200 OK", "application/json; charset=utf-8"},
                    {"GET", under("listener.js"), "404 Not Found"},
                    {"GET", under("listener.css"), "404 Not Found"},
                    {"GET", under("audio?line=0"), "404 Not Found"},
                    {"GET", under("hand"), "404 Not Found"},
                    {"POST", under("captions"), "405 Method Not Allowed"},
                    {"POST", under("no-such-route"), "405 Method Not Allowed"},
                    {"HEAD", under(""), "405 Method Not Allowed"},
                    {"get", under(""), "405 Method Not Allowed"},
                    {"", under(""), "405 Method Not Allowed"},
                    {"POST", under("hand"), "405 Method Not Allowed"},
                    // The confirmation cards' routes check their methods themselves (their own tests).
                    {"GET", under("confirmation/status"), "409 Conflict", "application/json; charset=utf-8"},
                    {"POST", under("confirmation/answer"), "400 Bad Request"},
                    {"PUT", under("confirmation/"), "400 Bad Request"},
                });
}

TEST(NearbyRoute, ServesTheTalkRoutes) {
  expect_routes(*nearby_routes_share(true),
                {
                    {"GET", under(""), "200 OK", "text/html; charset=utf-8"},
                    {"GET", under("listener.js"), "200 OK", "text/javascript; charset=utf-8"},
                    {"GET", under("listener.css"), "200 OK", "text/css; charset=utf-8"},
                    {"GET", under("tokens.css"), "200 OK", "text/css; charset=utf-8"},
                    {"GET", under("viewer.js"), "404 Not Found"},
                    {"GET", under("confirmation-viewer.js"), "404 Not Found"},
                    {"GET", under("confirmation/status"), "404 Not Found"},
                    {"POST", under("confirmation/status"), "405 Method Not Allowed"},
                    {"GET", under("hand"), "405 Method Not Allowed"},
                    {"POST", under("captions"), "405 Method Not Allowed"},
                    {"POST", under("listener.js"), "405 Method Not Allowed"},
                    // Answered by the talk's listeners: an unknown one, a language not offered.
                    {"POST", under("hand?v=a&up=1"), "400 Bad Request"},
                    {"GET", under("captions?v=a"), "400 Bad Request"},
                });
}

TEST(NearbyRoute, ServesTheFontsInBothModes) {
  for (const bool talk : {false, true}) {
    const std::shared_ptr<NearbyServer> server = nearby_routes_share(talk);
    const net::HttpReply font = ask(*server, "GET", under("fonts/NunitoVariable-latin.woff2"));
    EXPECT_EQ(font.status, "200 OK");
    EXPECT_EQ(font.content_type, "font/woff2");
    EXPECT_EQ(font.body, font_file("NunitoVariable-latin.woff2").value());
    expect_routes(*server, {
                               {"GET", under("fonts/nunitovariable-latin.woff2"), "404 Not Found"},
                               {"GET", under("fonts/"), "404 Not Found"},
                               {"GET", under("fonts"), "404 Not Found"},
                               {"GET", under("fonts/../fonts/NunitoVariable-latin.woff2"), "404 Not Found"},
                               {"GET", under("fonts/x/NunitoVariable-latin.woff2"), "404 Not Found"},
                               {"GET", under("fonts/LICENSE-nunito.txt"), "404 Not Found"},
                               {"POST", under("fonts/NunitoVariable-latin.woff2"), "405 Method Not Allowed"},
                           });
  }
}

TEST(NearbyRoute, ReadsTheRevisionRaw) {
  const std::shared_ptr<NearbyServer> server = nearby_routes_share(false);
  server->meeting_room.with([](MeetingRoom& room) noexcept { room.revision = 12; });
  struct Case {
    std::string query;
    bool lines;  // the answer carries the lines: the page is not at revision 12
  };
  const std::vector<Case> cases = {
      {"rev=12", false}, {"rev=12&rev=5", false}, {"rev=+12", false}, {"rev=012", false}, {"rev=5&rev=12", true},
      {"rev=-12", true}, {"rev=", true},          {"rev=1x", true},   {"", true},         {"Rev=12", true},
  };
  for (const Case& c : cases) {
    const net::HttpReply reply = ask(*server, "GET", under("captions?" + c.query));
    ASSERT_EQ(reply.status, "200 OK");
    EXPECT_EQ(json::parse(reply.body).contains("lines"), c.lines) << c.query;
  }
}

TEST(NearbyRoute, CarriesTheLookAndTheServerFlagIntoTheAnswers) {
  const std::shared_ptr<NearbyServer> server = nearby_routes_share(false);
  server->look.replace({"rounded", "wide", "yellow", "light"});
  server->server_translation->store(true);
  const json captions = json::parse(ask(*server, "GET", under("captions")).body);
  EXPECT_EQ(captions["server"], true);
  EXPECT_EQ(captions["look"]["font"], "rounded");
  const std::string page = ask(*server, "GET", under("")).body;
  EXPECT_NE(page.find(R"(data-font="rounded" data-spacing="wide" data-contrast="yellow")"), std::string::npos);
  EXPECT_NE(page.find(R"(data-theme="light")"), std::string::npos);
}

std::vector<std::string> viewers(const NearbyServer& server) {
  std::vector<std::string> ids;
  server.viewers.read([&](const ViewerTable& table) noexcept {
    for (const auto& [id, seen] : table.seen) ids.push_back(id);
  });
  return ids;
}

TEST(ViewerSeen, CountsWellFormedIdsUpTo64) {
  base::ManualClock clock;
  const std::shared_ptr<NearbyServer> server = nearby_routes_share(false, &clock);
  for (const std::string& id :
       std::vector<std::string>{"", "%41", "a-b", "a b", "회의", std::string(33, 'a'), std::string("a\0b", 3)})
    viewer_seen(*server, id);
  EXPECT_TRUE(viewers(*server).empty());
  // Through the route: a percent-escaped id reaches the table undecoded, and is refused for its "%".
  EXPECT_EQ(ask(*server, "GET", under("captions?v=%41")).status, "200 OK");
  EXPECT_TRUE(viewers(*server).empty());

  viewer_seen(*server, std::string(32, 'Z'));
  for (int i = 1; i < 64; ++i)
    EXPECT_EQ(ask(*server, "GET", under("captions?v=tv" + std::to_string(i))).status, "200 OK");
  ASSERT_EQ(viewers(*server).size(), 64u);
  // The 65th screen gets its answer but is not counted; a known one's time still moves.
  EXPECT_EQ(ask(*server, "GET", under("captions?v=tv65")).status, "200 OK");
  EXPECT_EQ(viewers(*server).size(), 64u);
  EXPECT_EQ(std::ranges::count(viewers(*server), "tv65"), 0);
  clock.advance(5s);
  viewer_seen(*server, "tv1");
  server->viewers.read(
      [&](const ViewerTable& table) noexcept { EXPECT_EQ(table.seen.at("tv1") - table.seen.at("tv2"), 5s); });
}

TEST(SpokenLineAudio, ServesAStoredClipToAKnownListener) {
  const std::shared_ptr<NearbyServer> server = nearby_routes_share(true);
  Talk& talk = *server->talk;
  talk.listeners.with([](ListenerTable& table) noexcept { table.entries["L1"].lang = "ko"; });
  const auto clip = [](std::string bytes) {
    return SpokenClip{std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end()), {}};
  };
  talk.room.with([&](TalkRoom& room) noexcept {
    room.clips[{3, "ko"}] = clip("RIFF-3-ko");
    room.clips[{3, "ja"}] = clip("RIFF-3-ja");
    room.clips[{0, "ko"}] = clip("RIFF-0-ko");
  });
  struct Case {
    std::string query;
    std::string body;  // empty: 404
  };
  // Line 3 in Japanese is served though the listener chose Korean: any language with a clip is. Without a line
  // (or with one that is not a number) line 0 is asked for.
  const std::vector<Case> cases = {
      {.query = "line=3&v=L1&lang=ko", .body = "RIFF-3-ko"}, {.query = "line=3&v=L1&lang=ja", .body = "RIFF-3-ja"},
      {.query = "v=L1&lang=ko", .body = "RIFF-0-ko"},        {.query = "line=x&v=L1&lang=ko", .body = "RIFF-0-ko"},
      {.query = "line=3&v=L2&lang=ko", .body = ""},          {.query = "line=3&lang=ko", .body = ""},
      {.query = "line=4&v=L1&lang=ko", .body = ""},          {.query = "line=3&v=L1&lang=KO", .body = ""},
  };
  for (const Case& c : cases) {
    const net::HttpReply reply = ask(*server, "GET", under("audio?" + c.query));
    if (c.body.empty()) {
      EXPECT_EQ(reply.status, "404 Not Found") << c.query;
    } else {
      EXPECT_EQ(reply, (net::HttpReply{"200 OK", "audio/wav", c.body})) << c.query;
    }
  }
}

}  // namespace
}  // namespace tavro::app::sharing
