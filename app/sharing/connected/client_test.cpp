// The connected-mode client against a real phones server on loopback (its clock paced by the test so that
// its long polls end) and against a scripted HTTPS server with the test CA's certificate for the answers a
// phones server never gives. The client's own waits run on a manual clock that the test drives.
#include "sharing/connected/client.h"

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/base64.h"
#include "base/testing/clock_drive.h"
#include "fakes/cloud/fake_cloud_server.h"
#include "fakes/cloud/test_certificates.h"
#include "net/socket.h"
#include "sharing/common/sharing_slots.h"
#include "sharing/phones/phones_feed.h"
#include "sharing/phones/room/phones_room.h"
#include "sharing/testing/connected_testing.h"

namespace tavro::app::sharing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::loopback;
using testing::PhonesBench;

// Heard: one message with the client clock's time since the start, in milliseconds.
struct Heard {
  LinkMessage message;
  std::int64_t at_ms = 0;
};

// ClientBench: a client on a manual clock whose name resolution lands on one loopback port, and the messages
// it sent.
struct ClientBench {
  explicit ClientBench(std::uint16_t port) : port_(port), start_(clock.now()) {}
  ~ClientBench() { stop(); }

  void start(const ParsedLink& link, ClientOptions options = {}) {
    options.clock = &clock;
    options.resolve = [this](std::string_view, std::string_view) -> Result<std::vector<ResolvedAddress>> {
      resolved.fetch_add(1);
      return std::vector<ResolvedAddress>{loopback(port_)};
    };
    auto started = connected_thread(
        link, "", "ko",
        [this](LinkMessage message) {
          std::lock_guard lock(mutex);
          heard.push_back({std::move(message),
                           std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - start_).count()});
        },
        std::move(options));
    ASSERT_TRUE(started) << started.error().message;
    client = std::move(*started);
  }

  void stop() {
    if (!client.shared) return;
    std::thread stopping([this] { link_stop_client(client); });
    // The threads' last waits may be on the clock: keep it moving until they have ended.
    std::atomic<bool> done{false};
    std::thread mover([&] {
      while (!done.load()) {
        (void)clock.step(
            100ms, [&] { return done.load(); }, 200ms);
      }
    });
    stopping.join();
    done = true;
    mover.join();
    client.shared.reset();
  }

  template <class Kind>
  std::vector<Heard> of_kind() {
    std::lock_guard lock(mutex);
    std::vector<Heard> found;
    for (const Heard& h : heard) {
      if (std::holds_alternative<Kind>(h.message.value)) found.push_back(h);
    }
    return found;
  }

  template <class Kind>
  bool drive_until_count(std::size_t n, std::chrono::milliseconds most = 100ms) {
    return base::testing::drive_until(clock, most, [&] { return of_kind<Kind>().size() >= n; });
  }

  base::ManualClock clock;
  std::mutex mutex;
  std::vector<Heard> heard;
  std::atomic<int> resolved{0};
  ConnectedClient client;

 private:
  std::uint16_t port_;
  base::SteadyTime start_;
};

TEST(ConnectedClient, JoinsWithThePinFollowsTheEventsInOrderAndSendsItsAudio) {
  PhonesBench server;
  ASSERT_TRUE(server.running);
  ClientBench bench(server.running->port);
  // The port written with "+" and the key in capitals still address the room: both are sent as the server
  // writes them.
  bench.start(server.link("+", true));
  ASSERT_TRUE(bench.drive_until_count<LinkMessage::Joined>(1));
  const std::string pc = std::get<LinkMessage::Joined>(bench.of_kind<LinkMessage::Joined>()[0].message.value).pc;
  EXPECT_TRUE(pc.ends_with("(10.0.0.7)")) << pc;

  for (int id = 1; id <= 3; ++id) {
    json event = {{"kind", id == 3 ? "line" : "partial"}, {"id", 1}, {"source", "part " + std::to_string(id)}};
    phones_room_apply(phones_slot(server.app().state()), event, false);
  }
  ASSERT_TRUE(bench.drive_until_count<LinkMessage::RemoteEvent>(3));
  const auto events = bench.of_kind<LinkMessage::RemoteEvent>();
  ASSERT_EQ(events.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(std::get<LinkMessage::RemoteEvent>(events[i].message.value).event["source"],
              "part " + std::to_string(i + 1));
  }

  // A second and a quarter of speech reaches the other computer's phones' audio.
  ASSERT_TRUE(bench.client.audio.send(audio::Block(20000, 0.25f)));
  const auto hub = server.running->server->hub;
  EXPECT_TRUE(base::testing::drive_until(bench.clock, 50ms, [&] { return hub->waiting() >= 20000; }));
  EXPECT_TRUE(bench.of_kind<LinkMessage::Dropped>().empty());
  EXPECT_TRUE(bench.of_kind<LinkMessage::Ended>().empty());
}

TEST(ConnectedClient, ARefusedTokenLeadsToANewJoin) {
  PhonesBench server;
  ASSERT_TRUE(server.running);
  ClientBench bench(server.running->port);
  bench.start(server.link());
  ASSERT_TRUE(bench.drive_until_count<LinkMessage::Joined>(1));
  const std::optional<std::string> first = link_token(*bench.client.shared);
  ASSERT_TRUE(first);
  // The other computer removes this phone: its next poll is refused and it joins again with a new token.
  EXPECT_TRUE(server.running->server->room.with([](PhonesRoom& room) noexcept { return room_remove(room, 1); }));
  json event = {{"kind", "line"}, {"id", 4}, {"source", "wakes the poll"}};
  phones_room_apply(phones_slot(server.app().state()), event, false);
  ASSERT_TRUE(bench.drive_until_count<LinkMessage::Joined>(2));
  const std::optional<std::string> second = link_token(*bench.client.shared);
  ASSERT_TRUE(second);
  EXPECT_NE(*second, *first);
  EXPECT_TRUE(bench.of_kind<LinkMessage::Ended>().empty());
}

TEST(ConnectedClient, AMeetingThatIsGoneEndsTheLinkOnce) {
  PhonesBench server;
  ASSERT_TRUE(server.running);
  ClientBench bench(server.running->port);
  ParsedLink link = server.link();
  link.room_key = std::string(32, '0');  // another key: the server answers 404
  bench.start(link);
  ASSERT_TRUE(bench.drive_until_count<LinkMessage::Ended>(1));
  bench.stop();
  const auto ended = bench.of_kind<LinkMessage::Ended>();
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(std::get<LinkMessage::Ended>(ended[0].message.value).reason.kind, RequestError::Kind::NotFound);
  EXPECT_TRUE(bench.of_kind<LinkMessage::Joined>().empty());
}

TEST(ConnectedClient, AServerWithAnotherCertificateIsNeverJoinedAndTheSilenceIsToldOnce) {
  PhonesBench server;
  ASSERT_TRUE(server.running);
  ClientBench bench(server.running->port);
  ParsedLink link = server.link();
  link.pin[0] ^= 1;
  bench.start(link);
  ASSERT_TRUE(bench.drive_until_count<LinkMessage::Dropped>(1));
  EXPECT_EQ(bench.of_kind<LinkMessage::Dropped>()[0].at_ms, 3000);
  const int tried = bench.resolved.load();
  EXPECT_GE(tried, 6);  // at 0, 500, ... 3000 ms
  EXPECT_LE(tried, 7);
  const base::SteadyTime later = bench.clock.now() + 2s;
  ASSERT_TRUE(base::testing::drive_until(bench.clock, 100ms, [&] { return bench.clock.now() >= later; }));
  EXPECT_EQ(bench.of_kind<LinkMessage::Dropped>().size(), 1u);  // once per outage
  EXPECT_GE(bench.resolved.load() - tried, 3);
  EXPECT_LE(bench.resolved.load() - tried, 5);
  EXPECT_TRUE(bench.of_kind<LinkMessage::Joined>().empty());
  EXPECT_TRUE(bench.of_kind<LinkMessage::Ended>().empty());
}

// WatchedLink: the record a client's threads share, alone on a manual clock, with the messages it sent.
struct WatchedLink {
  WatchedLink() {
    shared->clock = &clock;
    shared->start = clock.now();
    shared->callback = [this](LinkMessage message) {
      std::lock_guard lock(mutex);
      heard.push_back({std::move(message),
                       std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - shared->start).count()});
    };
  }

  template <class Kind>
  std::vector<std::int64_t> times_of() {
    std::lock_guard lock(mutex);
    std::vector<std::int64_t> at;
    for (const Heard& h : heard) {
      if (std::holds_alternative<Kind>(h.message.value)) at.push_back(h.at_ms);
    }
    return at;
  }

  base::ManualClock clock;
  std::shared_ptr<ClientShared> shared = std::make_shared<ClientShared>();
  std::mutex mutex;
  std::vector<Heard> heard;
};

TEST(LinkWatchdog, TellsASilenceOfThreeSecondsOrMoreOnceWhileTheLinkRuns) {
  struct Case {
    const char* name;
    std::uint64_t now_ms;
    std::uint64_t last_success_ms;
    bool stopped;
    bool told;
  };
  const Case cases[] = {
      {"2,999 ms", 5000, 2001, false, false},     {"3,000 ms", 5000, 2000, false, true},
      {"an hour", 3'600'000, 0, false, true},     {"a last answer ahead of the clock", 5000, 5400, false, false},
      {"a stopped link", 60'000, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WatchedLink link;
    link.clock.advance(std::chrono::milliseconds(c.now_ms));
    link.shared->last_success.store(c.last_success_ms);
    link.shared->stop.store(c.stopped);
    EXPECT_EQ(link_dropped_check(*link.shared), c.told);
    EXPECT_FALSE(link_dropped_check(*link.shared)) << "told twice";
    EXPECT_EQ(link.times_of<LinkMessage::Dropped>().size(), c.told ? 1u : 0u);
  }
  EXPECT_EQ(link_silent_ms(5000, 5400), 0u);
  EXPECT_EQ(link_silent_ms(5000, 2000), 3000u);
}

TEST(LinkWatchdog, LooksEveryTenthOfASecondAndTellsEachOutageOnce) {
  WatchedLink link;
  link.shared->last_success.store(1);  // at the look at 3,000 ms the link has been silent for 2,999 ms
  std::thread watchdog([&] { connected_watchdog(link.shared); });
  const auto told = [&](std::size_t n) {
    return base::testing::drive_until(link.clock, 100ms,
                                      [&] { return link.times_of<LinkMessage::Dropped>().size() >= n; });
  };
  ASSERT_TRUE(told(1));
  EXPECT_EQ(link.times_of<LinkMessage::Dropped>(), std::vector<std::int64_t>{3100});

  // Still silent two seconds later: not told again. An answer ends the outage; the next one is told anew.
  const base::SteadyTime later = link.clock.now() + 2s;
  ASSERT_TRUE(base::testing::drive_until(link.clock, 100ms, [&] { return link.clock.now() >= later; }));
  EXPECT_EQ(link.times_of<LinkMessage::Dropped>().size(), 1u);
  link_answered(*link.shared);  // at 5,100 ms
  EXPECT_EQ(link.times_of<LinkMessage::Back>(), std::vector<std::int64_t>{5100});
  ASSERT_TRUE(told(2));
  EXPECT_EQ(link.times_of<LinkMessage::Dropped>(), (std::vector<std::int64_t>{3100, 8100}));

  // Stopped, it ends at once, and a silence after the stop is never told.
  link_answered(*link.shared);
  EXPECT_TRUE(link.shared->stop_set());
  watchdog.join();
  link.clock.advance(10s);
  EXPECT_FALSE(link_dropped_check(*link.shared));
  EXPECT_EQ(link.times_of<LinkMessage::Dropped>().size(), 2u);
}

// ScriptedServer: an HTTPS server with the test CA's certificate for "localhost", reached by name without a
// pin (the trusted path), whose routes answer as each test says.
struct ScriptedServer {
  // `other_name`: the test CA's certificate for "other.example" instead.
  explicit ScriptedServer(bool other_name = false) {
    auto certificates = cloud::fakes::test_certificates();
    EXPECT_TRUE(certificates) << certificates.error().message;
    auto started = cloud::fakes::FakeCloudServer::start(
        {.certificate = other_name ? certificates->other_name : certificates->local});
    EXPECT_TRUE(started) << started.error().message;
    server = std::move(*started);
    auto roots = cloud::fakes::test_roots();
    EXPECT_TRUE(roots);
    options.roots = *roots;
  }

  void answer(const std::string& route, std::vector<std::string> bodies) {
    std::vector<cloud::fakes::HttpAnswer> answers;
    for (std::string& body : bodies) {
      cloud::fakes::HttpAnswer made{.status = 200, .body = std::move(body), .close = true};
      answers.push_back(std::move(made));
    }
    server->answers("/" + std::string(kKey) + "/" + route, std::move(answers));
  }

  void refuse(const std::string& route, std::uint16_t status) {
    cloud::fakes::HttpAnswer made{.status = status, .close = true};
    server->answer("/" + std::string(kKey) + "/" + route, made);
  }

  ParsedLink link() const {
    return {
        .address = "localhost:" + std::to_string(server->port()), .host = "localhost", .room_key = std::string(kKey)};
  }

  std::vector<std::string> targets(std::string_view route) const {
    std::vector<std::string> found;
    for (const auto& request : server->requests()) {
      if (request.target.starts_with("/" + std::string(kKey) + "/" + std::string(route)))
        found.push_back(request.target);
    }
    return found;
  }

  static constexpr std::string_view kKey = "00112233445566778899aabbccddeeff";
  std::unique_ptr<cloud::fakes::FakeCloudServer> server;
  ClientOptions options;
};

TEST(ConnectedClient, JoinAnswersThatEndTheLinkOrLeaveTheNameEmpty) {
  struct Case {
    std::string name;
    std::string join;
    std::string hello;
    std::optional<RequestError::Kind> ended;  // none: joined
    std::string pc;
  };
  const std::string hello = R"({"tavro": 1, "pc": "Desk"})";
  const Case cases[] = {
      {"joined", R"({"token": "t1", "number": 1})", hello, std::nullopt, "Desk"},
      {"hello without tavro", R"({"token": "t1", "number": 1})", R"({"pc": "Desk"})", std::nullopt, ""},
      {"hello of another program", R"({"token": "t1", "number": 1})", R"({"tavro": 2, "pc": "Desk"})", std::nullopt,
       ""},
      {"hello not JSON", R"({"token": "t1", "number": 1})", "hello", std::nullopt, ""},
      {"full", R"({"full": true, "max": 8})", hello, RequestError::Kind::Full, ""},
      {"no number", R"({"token": "t1"})", hello, RequestError::Kind::BadAnswer, ""},
      {"number of 2^32", R"({"token": "t1", "number": 4294967296})", hello, RequestError::Kind::BadAnswer, ""},
      {"number negative", R"({"token": "t1", "number": -1})", hello, RequestError::Kind::BadAnswer, ""},
      {"token not text", R"({"token": 7, "number": 1})", hello, RequestError::Kind::BadAnswer, ""},
      {"not JSON", "<html>", hello, RequestError::Kind::BadAnswer, ""},
      {"not an object", "[1]", hello, RequestError::Kind::BadAnswer, ""},
  };
  for (const Case& c : cases) {
    ScriptedServer scripted;
    scripted.answer("join", {c.join});
    scripted.answer("hello", {c.hello});
    scripted.answer("events", {R"({"seq": 0, "events": []})"});
    ClientBench bench(scripted.server->port());
    bench.start(scripted.link(), scripted.options);
    if (c.ended) {
      ASSERT_TRUE(bench.drive_until_count<LinkMessage::Ended>(1)) << c.name;
      EXPECT_EQ(std::get<LinkMessage::Ended>(bench.of_kind<LinkMessage::Ended>()[0].message.value).reason.kind,
                *c.ended)
          << c.name;
      EXPECT_TRUE(bench.of_kind<LinkMessage::Joined>().empty()) << c.name;
    } else {
      ASSERT_TRUE(bench.drive_until_count<LinkMessage::Joined>(1)) << c.name;
      EXPECT_EQ(std::get<LinkMessage::Joined>(bench.of_kind<LinkMessage::Joined>()[0].message.value).pc, c.pc)
          << c.name;
    }
  }
}

TEST(ConnectedClient, PollsAfterTheLastSeqAndAfterZeroOnceItJoinedAgain) {
  ScriptedServer scripted;
  scripted.answer("join", {R"({"token": "first", "number": 1})", R"({"token": "second", "number": 2})"});
  scripted.answer("hello", {R"({"tavro": 1, "pc": "Desk"})"});
  scripted.answer("events", {R"({"seq": 12, "events": [{"kind": "line", "id": 1}, 5, {"kind": "line", "id": 2}]})",
                             R"({"seq": "13"})"});
  ClientBench bench(scripted.server->port());
  bench.start(scripted.link(), scripted.options);
  ASSERT_TRUE(bench.drive_until_count<LinkMessage::RemoteEvent>(3));
  // The second events answer has a seq that is no number: a bad answer ends the link.
  ASSERT_TRUE(bench.drive_until_count<LinkMessage::Ended>(1));
  EXPECT_EQ(scripted.targets("events"),
            (std::vector<std::string>{"/" + std::string(ScriptedServer::kKey) + "/events?d=first&after=0",
                                      "/" + std::string(ScriptedServer::kKey) + "/events?d=first&after=12"}));
  const auto events = bench.of_kind<LinkMessage::RemoteEvent>();
  EXPECT_EQ(std::get<LinkMessage::RemoteEvent>(events[1].message.value).event, 5);  // the handler judges it

  ScriptedServer refused;
  refused.answer("join", {R"({"token": "first", "number": 1})", R"({"token": "second", "number": 2})"});
  refused.answer("hello", {R"({"tavro": 1, "pc": "Desk"})"});
  std::atomic<int> polls{0};
  refused.server->handle("/" + std::string(ScriptedServer::kKey) + "/events", [&](const auto&) {
    cloud::fakes::HttpAnswer made{.status = static_cast<std::uint16_t>(polls.fetch_add(1) == 0 ? 403 : 200),
                                  .body = R"({"seq": 3, "events": []})",
                                  .close = true};
    return made;
  });
  ClientBench again(refused.server->port());
  again.start(refused.link(), refused.options);
  ASSERT_TRUE(again.drive_until_count<LinkMessage::Joined>(2));
  ASSERT_TRUE(base::testing::drive_until(again.clock, 100ms, [&] { return refused.targets("events").size() >= 2; }));
  EXPECT_EQ(refused.targets("events")[1], "/" + std::string(ScriptedServer::kKey) + "/events?d=second&after=0");
}

TEST(ConnectedClient, ANamedServerMustShowACertificateForItsName) {
  ScriptedServer scripted(true);
  scripted.answer("join", {R"({"token": "t1", "number": 1})"});
  ClientBench bench(scripted.server->port());
  bench.start(scripted.link(), scripted.options);
  ASSERT_TRUE(bench.drive_until_count<LinkMessage::Dropped>(1));
  EXPECT_TRUE(bench.of_kind<LinkMessage::Joined>().empty());
  EXPECT_TRUE(scripted.server->requests().empty());  // no request passed the handshake
}

TEST(ConnectedClient, AServerThatNeverAnswersFailsEachRequestAtItsTimeOut) {
  const base::UniqueFd listener = net::tcp_listen({127, 0, 0, 1}).value();  // accepts, never answers
  ClientBench bench(net::local_port(listener).value());
  ClientOptions options;
  options.times = {.connect = 1000ms, .io = 50ms, .events_more = 50ms};
  bench.start({.address = "10.1.2.3:443", .host = "10.1.2.3", .room_key = std::string(32, 'a'), .pinned = true},
              options);
  ASSERT_TRUE(bench.drive_until_count<LinkMessage::Dropped>(1));
  EXPECT_EQ(bench.of_kind<LinkMessage::Dropped>()[0].at_ms, 3000);
  EXPECT_GE(bench.resolved.load(), 6);  // tried again every 500 ms
  EXPECT_TRUE(bench.of_kind<LinkMessage::Ended>().empty());
}

TEST(ConnectedClient, AudioGoesInPiecesOfAQuarterToOneSecond) {
  ScriptedServer scripted;
  scripted.answer("join", {R"({"token": "t1", "number": 1})"});
  scripted.answer("hello", {R"({"tavro": 1, "pc": "Desk"})"});
  std::vector<cloud::fakes::HttpAnswer> quiet(200,
                                              {.status = 200, .body = R"({"seq": 0, "events": []})", .close = true});
  scripted.server->answers("/" + std::string(ScriptedServer::kKey) + "/events", quiet);
  scripted.answer("audio", std::vector<std::string>(4, R"({"status": "on"})"));
  ClientBench bench(scripted.server->port());
  bench.start(scripted.link(), scripted.options);
  ASSERT_TRUE(bench.drive_until_count<LinkMessage::Joined>(1));

  ASSERT_TRUE(bench.client.audio.send(audio::Block(3999, 0.5f)));
  const base::SteadyTime later = bench.clock.now() + 500ms;
  ASSERT_TRUE(base::testing::drive_until(bench.clock, 100ms, [&] { return bench.clock.now() >= later; }));
  EXPECT_TRUE(scripted.targets("audio").empty());  // below a quarter second nothing is sent
  ASSERT_TRUE(bench.client.audio.send(audio::Block(16001, 0.5f)));
  ASSERT_TRUE(base::testing::drive_until(bench.clock, 100ms, [&] { return scripted.targets("audio").size() >= 2; }));
  std::vector<std::size_t> sizes;
  for (const auto& request : scripted.server->requests()) {
    if (request.target.find("/audio?") != std::string::npos) {
      EXPECT_EQ(request.target, "/" + std::string(ScriptedServer::kKey) + "/audio?d=t1&free=1");
      sizes.push_back(request.body.size());
      EXPECT_EQ(request.body.substr(0, 2), std::string("\x00\x40", 2));  // 0.5 rounds to 16384
    }
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{32000, 8000}));
}

}  // namespace
}  // namespace tavro::app::sharing
