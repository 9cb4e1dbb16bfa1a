#include "sharing/phones/routes/phone_routes.h"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "sharing/phones/routes/captions_route.h"
#include "sharing/testing/phone_routes_testing.h"

namespace tavro::app::sharing {
namespace {

using nlohmann::json;
using testing::JoinedPhone;
using testing::RouteBench;

// phone_routes_pcm: the little-endian bytes of `samples`.
std::string phone_routes_pcm(const std::vector<std::int16_t>& samples) {
  std::string bytes;
  for (const std::int16_t sample : samples) {
    const auto value = static_cast<std::uint16_t>(sample);
    bytes.push_back(static_cast<char>(value & 0xff));
    bytes.push_back(static_cast<char>(value >> 8));
  }
  return bytes;
}

// pending: the samples waiting in the floor's turns, in order.
std::vector<float> pending(const PhonesServer& server) {
  return server.floor.read([](const PhonesFloor& floor) noexcept {
    std::vector<float> out;
    for (const FloorTurn& turn : floor.turns) {
      const std::span<const float> stretch = turn.pending.front_stretch();
      out.insert(out.end(), stretch.begin(), stretch.end());
    }
    return out;
  });
}

TEST(PhonesHello, NamesTheMeetingAndItsLanguagesWithoutRenewingAnyPhone) {
  RouteBench bench({"ko", "en"});
  (void)bench.join("Ana", "en");
  bench.server().server_translation->store(true);
  bench.clock.advance(std::chrono::seconds(5));
  const net::HttpReply hello = phones_hello(bench.server());
  EXPECT_EQ(hello.status, "200 OK");
  EXPECT_EQ(hello.content_type, "application/json; charset=utf-8");
  EXPECT_EQ(hello.body, R"j({"languages":["ko","en"],"pc":"OFFICE-PC (192.168.1.20)","server":true,"tavro":1})j");
  const base::SteadyTime seen =
      bench.server().room.read([](const PhonesRoom& room) noexcept { return room.phones.at(0).last_seen; });
  EXPECT_EQ(seen, bench.clock.now() - std::chrono::seconds(5));

  bench.server().room.replace(room_new(std::nullopt));
  EXPECT_EQ(RouteBench::json_of(phones_hello(bench.server()))["languages"], json::array({"", ""}));
}

TEST(PhonesAudio, ReadsTheBodyAsSixteenBitSamplesAndAnswersTheFloorStatus) {
  struct Case {
    std::string name;
    std::string query;  // after the phone's "d=…&"
    std::string body;
    std::string status;
    std::string answer;
    std::size_t turns;   // the floor's turns afterwards
    std::size_t pieces;  // its hands-free pieces afterwards
  };
  const std::string two = phone_routes_pcm({1000, -1000});
  const std::vector<Case> cases = {
      {"push to talk opens a turn at the front", "", two, "200 OK", R"({"status":"on"})", 1, 0},
      {"an empty body is an empty piece", "", "", "200 OK", R"({"status":"idle"})", 0, 0},
      {"three bytes are refused", "", "abc", "400 Bad Request", "Bad request", 0, 0},
      {"free=1 is a hands-free piece", "free=1", two, "200 OK", R"({"status":"idle"})", 0, 1},
      {"free=1 wins over end=1", "end=1&free=1", two, "200 OK", R"({"status":"idle"})", 0, 1},
      {"free=true is push to talk", "free=true", two, "200 OK", R"({"status":"on"})", 1, 0},
      {"free given twice: the first wins", "free=0&free=1", two, "200 OK", R"({"status":"on"})", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RouteBench bench;
    const JoinedPhone ana = bench.join("Ana", "en");
    const net::HttpReply reply = phones_audio(bench.server(), ana.query(c.query), c.body, bench.clock.now());
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.body, c.answer);
    const auto [turns, pieces] = bench.server().floor.read([](const PhonesFloor& floor) noexcept {
      return std::pair{floor.turns.size(), floor.free_pieces.size()};
    });
    EXPECT_EQ(turns, c.turns);
    EXPECT_EQ(pieces, c.pieces);
  }
}

TEST(PhonesAudio, ScalesEachSampleByTwoToTheMinusFifteenAndEndsThePressOnlyForEndOne) {
  RouteBench bench;
  const JoinedPhone ana = bench.join("Ana", "en");
  PhonesServer& server = bench.server();
  ASSERT_EQ(phones_audio(server, ana.query(), phone_routes_pcm({-32768, 32767, 1, 0}), bench.clock.now()).body,
            R"({"status":"on"})");
  EXPECT_EQ(pending(server), (std::vector<float>{-1.0f, 32767.0f / 32768.0f, 1.0f / 32768.0f, 0.0f}));
  // "end=true" does not end the press: the next piece joins the same turn.
  ASSERT_EQ(phones_audio(server, ana.query("end=true"), phone_routes_pcm({2}), bench.clock.now()).status, "200 OK");
  ASSERT_EQ(phones_audio(server, ana.query("end=1"), phone_routes_pcm({3}), bench.clock.now()).status, "200 OK");
  const auto closed = server.floor.read([](const PhonesFloor& floor) noexcept {
    return std::pair{floor.turns.size(), floor.turns.empty() ? true : floor.turns.front().open};
  });
  EXPECT_EQ(closed, (std::pair<std::size_t, bool>{1, false}));
  EXPECT_EQ(pending(server).size(), 6u);
}

TEST(PhonesAudio, RefusesAnyTokenThatIsNotAPhonesAndChangesNothing) {
  RouteBench bench;
  const JoinedPhone ana = bench.join("Ana", "en");
  const std::string shorter = ana.token.substr(0, 31);
  const std::vector<std::string> queries = {"",
                                            "d=",
                                            "d",
                                            "d=" + shorter,
                                            "d=" + ana.token + "0",
                                            "D=" + ana.token,
                                            "d=%" + ana.token.substr(1),
                                            "x=1&d=" + ana.token.substr(0, 16)};
  bench.clock.advance(std::chrono::seconds(3));
  for (const std::string& query : queries) {
    const net::HttpReply reply = phones_audio(bench.server(), query, phone_routes_pcm({5}), bench.clock.now());
    EXPECT_EQ(reply, net::text_reply(net::kForbidden, kNotAPhoneText)) << query;
  }
  EXPECT_TRUE(pending(bench.server()).empty());
  const base::SteadyTime seen =
      bench.server().room.read([](const PhonesRoom& room) noexcept { return room.phones.at(0).last_seen; });
  EXPECT_EQ(seen, bench.clock.now() - std::chrono::seconds(3)) << "a refused request renews nobody";
}

TEST(PhonesLeave, LeavesTheFloorAndTheRoomOnceAndAnswersFalseAfterwards) {
  RouteBench bench;
  const JoinedPhone ana = bench.join("Ana", "en");
  const JoinedPhone ben = bench.join("Ben", "ko");
  PhonesServer& server = bench.server();
  ASSERT_EQ(phones_audio(server, ana.query(), phone_routes_pcm({7, 7}), bench.clock.now()).body, R"({"status":"on"})");
  const std::uint64_t revision = server.roster_revision.load();

  EXPECT_EQ(phones_leave(server, ana.query(), bench.clock.now()).body, R"({"left":true})");
  EXPECT_EQ(server.roster_revision.load(), revision + 1);
  EXPECT_TRUE(pending(server).empty()) << "its turn left the floor";
  const net::HttpReply again = phones_leave(server, ana.query(), bench.clock.now());
  EXPECT_EQ(again.status, "200 OK");
  EXPECT_EQ(again.body, R"({"left":false})");
  EXPECT_EQ(phones_leave(server, "", bench.clock.now()).body, R"({"left":false})");
  EXPECT_EQ(server.roster_revision.load(), revision + 1);

  // The phone that left is no longer one of the meeting's; the other still is.
  EXPECT_EQ(phones_audio(server, ana.query(), phone_routes_pcm({1}), bench.clock.now()).status, "403 Forbidden");
  EXPECT_EQ(phones_captions(server, ana.query(), bench.clock.now()).status, "403 Forbidden");
  EXPECT_EQ(phones_audio(server, ben.query(), phone_routes_pcm({1}), bench.clock.now()).status, "200 OK");
  const auto numbers = server.room.read([](const PhonesRoom& room) noexcept {
    std::vector<std::uint32_t> out;
    for (const PhoneEntry& phone : room.phones) out.push_back(phone.number);
    return out;
  });
  EXPECT_EQ(numbers, std::vector<std::uint32_t>{ben.number});
}

}  // namespace
}  // namespace tavro::app::sharing
