// The join, captions and events routes called directly on a server record.
#include <chrono>
#include <future>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "sharing/phones/phones_state.h"
#include "sharing/phones/routes/captions_route.h"
#include "sharing/phones/routes/events_route.h"
#include "sharing/phones/routes/join_route.h"
#include "sharing/testing/phone_routes_testing.h"

namespace tavro::app::sharing {
namespace {

using nlohmann::json;
using testing::JoinedPhone;
using testing::RouteBench;
using namespace std::chrono_literals;

json roster_names(const PhonesServer& server) {
  json names = json::array();
  for (const json& row : phones_roster(server)) names.push_back(row["name"]);
  return names;
}

TEST(PhonesJoin, RefusesBadBodiesAndLanguagesWithFourHundred) {
  struct Case {
    std::string name;
    std::string query;
    std::string body;
    std::string status;
  };
  const std::vector<Case> cases = {
      {"200 bytes", "lang=en", std::string(200, 'a'), "200 OK"},
      {"201 bytes", "lang=en", std::string(201, 'a'), "400 Bad Request"},
      {"not UTF-8", "lang=en", "Ana\xff", "400 Bad Request"},
      {"a surrogate", "lang=en", "\xed\xa0\x80", "400 Bad Request"},
      {"not a meeting language", "lang=ja", "Ana", "400 Bad Request"},
      {"a language in capitals", "lang=EN", "Ana", "400 Bad Request"},
      {"an escaped language", "lang=%65n", "Ana", "400 Bad Request"},
      {"no language", "", "Ana", "400 Bad Request"},
      {"a language without its value", "lang", "Ana", "400 Bad Request"},
      {"the first of two languages", "lang=ko&lang=ja", "Ana", "200 OK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RouteBench bench;
    const net::HttpReply reply = phones_join(bench.server(), c.query, c.body, bench.clock.now());
    EXPECT_EQ(reply.status, c.status);
    const bool joined = c.status == "200 OK";
    if (!joined) {
      EXPECT_EQ(reply.body, "Bad request");
    }
    EXPECT_EQ(bench.server().roster_revision.load(), joined ? 1u : 0u);
    EXPECT_EQ(phones_roster(bench.server()).size(), joined ? 1u : 0u);
  }
}

TEST(PhonesJoin, GivesEachPhoneASecretTokenAndTheNextNumber) {
  RouteBench bench;
  const JoinedPhone first = bench.join("", "en");
  const JoinedPhone second = bench.join(" <Ben>\x01 ", "ko");
  EXPECT_TRUE(std::regex_match(first.token, std::regex("[0-9a-f]{32}"))) << first.token;
  EXPECT_NE(first.token, second.token);
  EXPECT_EQ(first.number, 1u);
  EXPECT_EQ(second.number, 2u);
  // The empty name is labelled from the template; markup and control characters are removed.
  EXPECT_EQ(roster_names(bench.server()), json::array({"Phone 1", "Ben"}));
  EXPECT_EQ(bench.server().roster_revision.load(), 2u);
}

TEST(PhonesJoin, TheNinthIsToldTheRoomIsFullUntilOneOfTheEightFellSilent) {
  RouteBench bench;
  PhonesServer& server = bench.server();
  const JoinedPhone quiet = bench.join("Quiet", "en");
  bench.clock.advance(1s);
  std::vector<JoinedPhone> talking;
  for (int i = 0; i < 7; ++i) talking.push_back(bench.join("P" + std::to_string(i), "ko"));
  const net::HttpReply full = phones_join(server, "lang=en", "Ninth", bench.clock.now());
  EXPECT_EQ(full.status, "200 OK");
  EXPECT_EQ(full.body, R"({"full":true,"max":8})");
  EXPECT_EQ(server.roster_revision.load(), 8u);

  // 19.9 s after the first phone's join it still counts; at 20 s it does not, and the ninth gets number 9.
  bench.clock.advance(18900ms);
  EXPECT_EQ(phones_join(server, "lang=en", "Ninth", bench.clock.now()).body, R"({"full":true,"max":8})");
  bench.clock.advance(100ms);
  const json joined = RouteBench::json_of(phones_join(server, "lang=en", "Ninth", bench.clock.now()));
  EXPECT_EQ(joined["number"], 9);
  EXPECT_EQ(phones_captions(server, quiet.query(), bench.clock.now()).status, "403 Forbidden");
}

// meeting_routes_line: a caption line spoken in Korean with its English translation.
json meeting_routes_line(std::uint64_t id, std::string source, std::string target) {
  return {{"kind", "line"},
          {"id", id},
          {"source", std::move(source)},
          {"target", std::move(target)},
          {"lang", {{"source", "ko"}, {"target", "en"}}}};
}

TEST(PhonesCaptions, ShowsTheLinesInThePhonesLanguageWithItsStatusAndTheServersWords) {
  RouteBench bench({"ko", "en"});
  PhonesServer& server = bench.server();
  const JoinedPhone ana = bench.join("Ana", "en");
  server.room.with([](PhonesRoom& room) noexcept { room_apply(room, meeting_routes_line(4, "안녕하세요", "Hello")); });

  const json shown = RouteBench::json_of(phones_captions(server, ana.query(), bench.clock.now()));
  EXPECT_EQ(shown["lines"].at(0)["text"], "Hello");
  EXPECT_EQ(shown["partial"], nullptr);
  EXPECT_EQ(shown["status"], "idle");
  EXPECT_EQ(shown["server"], false);
  EXPECT_EQ(shown["theme"], "dark");
  const std::uint64_t rev = shown["rev"];

  // The same revision again: only the revision and the server's words.
  for (const std::string& given : {std::to_string(rev), "+" + std::to_string(rev)}) {
    const net::HttpReply same = phones_captions(server, ana.query("rev=" + given), bench.clock.now());
    EXPECT_EQ(same.body, R"({"rev":)" + std::to_string(rev) + R"(,"server":false,"status":"idle","theme":"dark"})")
        << given;
  }
  // A malformed revision counts as none: the lines come again.
  for (const std::string given : {"", "++1", "-1", "1x", "%31", "99999999999999999999"}) {
    EXPECT_TRUE(
        RouteBench::json_of(phones_captions(server, ana.query("rev=" + given), bench.clock.now())).contains("lines"))
        << given;
  }
  // "lang" switches the phone's reading language, kept for the polls after it.
  EXPECT_EQ(
      RouteBench::json_of(phones_captions(server, ana.query("lang=ko"), bench.clock.now()))["lines"].at(0)["text"],
      "안녕하세요");
  EXPECT_EQ(RouteBench::json_of(phones_captions(server, ana.query(), bench.clock.now()))["lines"].at(0)["text"],
            "안녕하세요");
}

TEST(PhonesCaptions, AForeignLanguageOrAnUnknownTokenIsForbiddenAndChangesNothing) {
  RouteBench bench({"ko", "en"});
  PhonesServer& server = bench.server();
  const JoinedPhone ana = bench.join("Ana", "en");
  const base::SteadyTime joined = bench.clock.now();
  bench.clock.advance(5s);
  for (const std::string& query : {ana.query("lang=ja"), ana.query("lang=EN"), "d=" + std::string(32, '0'),
                                   std::string("lang=en"), std::string()}) {
    EXPECT_EQ(phones_captions(server, query, bench.clock.now()), net::text_reply(net::kForbidden, kNotAPhoneText))
        << query;
  }
  const auto [seen, lang] = server.room.read([](const PhonesRoom& room) noexcept {
    return std::pair{room.phones.at(0).last_seen, room.phones.at(0).lang};
  });
  EXPECT_EQ(seen, joined);
  EXPECT_EQ(lang, "en");
  // A poll that is let through renews the phone.
  ASSERT_EQ(phones_captions(server, ana.query(), bench.clock.now()).status, "200 OK");
  EXPECT_EQ(server.room.read([](const PhonesRoom& room) noexcept { return room.phones.at(0).last_seen; }),
            bench.clock.now());
}

// queue: `count` events numbered 1 to `count`, each {"n": its number}.
void queue(PhonesServer& server, int count) {
  for (int n = 1; n <= count; ++n) server.events.push(json{{"n", n}});
}

std::vector<int> numbers_of(const json& events) {
  std::vector<int> out;
  for (const json& event : events) out.push_back(event["n"]);
  return out;
}

TEST(PhonesEvents, AnswersKeptEventsPastTheCursorAndResetsAClientThatFellBehindOrAhead) {
  struct Case {
    std::string after;
    bool reset;
    int first;  // the first event's number; 0 for none
    std::size_t count;
  };
  const std::vector<Case> cases = {
      {"10", true, 45, 256},   // 11 to 44 are gone
      {"44", false, 45, 256},  // the oldest kept follows it
      {"43", true, 45, 256},   {"299", false, 300, 1},
      {"301", true, 45, 256},  // ahead of the count: the server started counting again
      {"abc", true, 45, 256},  // malformed reads 0
      {"+299", false, 300, 1},
  };
  RouteBench bench;
  PhonesServer& server = bench.server();
  const JoinedPhone ana = bench.join("Ana", "en");
  queue(server, 300);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    const json got = RouteBench::json_of(phones_events(server, ana.query("after=" + c.after), bench.clock.now()));
    EXPECT_EQ(got["seq"], 300);
    EXPECT_EQ(got["reset"], c.reset);
    EXPECT_EQ(got["status"], "idle");
    EXPECT_EQ(got["server"], false);
    const std::vector<int> numbers = numbers_of(got["events"]);
    ASSERT_EQ(numbers.size(), c.count);
    EXPECT_EQ(numbers.front(), c.first);
    EXPECT_EQ(numbers.back(), 300);
  }
  EXPECT_EQ(phones_events(server, "after=0", bench.clock.now()).status, "403 Forbidden");
}

TEST(PhonesEvents, WaitsOneAndAHalfSecondsOfClockTimeAtTheLastNumber) {
  RouteBench bench;
  PhonesServer& server = bench.server();
  const JoinedPhone ana = bench.join("Ana", "en");
  queue(server, 3);
  const base::SteadyTime arrived = bench.clock.now();
  auto poll = std::async(std::launch::async, [&] { return phones_events(server, ana.query("after=3"), arrived); });
  bench.clock.await_waiters(1);
  bench.clock.advance(1499ms);
  bench.clock.await_waiters(1);
  EXPECT_EQ(poll.wait_for(0s), std::future_status::timeout) << "still waiting at 1.499 s";
  bench.clock.advance(1ms);
  const json got = RouteBench::json_of(poll.get());
  EXPECT_EQ(got,
            (json{{"events", json::array()}, {"reset", false}, {"seq", 3}, {"server", false}, {"status", "idle"}}));
}

TEST(PhonesEvents, AWaitingPollAnswersAtOnceWhenAnEventIsQueuedOrTheServerStops) {
  RouteBench bench;
  PhonesServer& server = bench.server();
  const JoinedPhone ana = bench.join("Ana", "en");
  auto poll =
      std::async(std::launch::async, [&] { return phones_events(server, ana.query("after=0"), bench.clock.now()); });
  bench.clock.await_waiters(1);
  server.events.push(json{{"n", 1}});
  const json got = RouteBench::json_of(poll.get());
  EXPECT_EQ(numbers_of(got["events"]), std::vector<int>{1});
  EXPECT_EQ(got["reset"], false);

  auto stopped =
      std::async(std::launch::async, [&] { return phones_events(server, ana.query("after=1"), bench.clock.now()); });
  bench.clock.await_waiters(1);
  server.open.store(false);
  server.events.clear();
  // The count went back to 0 below the cursor: the client is told to start afresh.
  const json after_stop = RouteBench::json_of(stopped.get());
  EXPECT_EQ(after_stop["seq"], 0);
  EXPECT_EQ(after_stop["reset"], true);
}

}  // namespace
}  // namespace tavro::app::sharing
