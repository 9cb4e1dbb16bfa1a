#include "sharing/nearby/nearby_start.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "base/testing/clock_drive.h"
#include "base/testing/eventually.h"
#include "base/testing/temp_folder.h"
#include "core/app.h"
#include "net/testing/loopback_clients.h"
#include "sharing/common/sharing_slots.h"
#include "sharing/nearby/nearby_commands.h"
#include "sharing/testing/nearby_bench.h"

namespace tavro::app::sharing {
namespace {

using nlohmann::json;
using platform::Ipv4;
using testing::NearbyBench;

const json kEmptyStatus = {{"hands", json::array()},
                           {"languages", json::array()},
                           {"max", 10},
                           {"speech", json::array()},
                           {"talk", false},
                           {"viewers", 0}};

json with(json object, const json& more) {
  object.update(more);
  return object;
}

// nearby_start_error_of: the failure's text, or a note that there was none.
template <class T>
std::string nearby_start_error_of(const Result<T>& result) {
  return result ? std::string("(no error)") : result.error().message;
}

TEST(NearbyStart, AnswersTheAddressAndCodeAndTellsEveryWindow) {
  NearbyBench bench;
  const Result<json> answer = bench.call("nearby_start", {{"labels", json::object()}, {"address", nullptr}});
  ASSERT_TRUE(answer) << answer.error().message;
  const std::string url = answer->at("url");
  EXPECT_TRUE(std::regex_match(url, std::regex(R"(http://10\.0\.0\.7:\d+/[0-9a-f]{32}/)"))) << url;
  EXPECT_TRUE(answer->at("qr").get<std::string>().starts_with("<svg ")) << answer->dump();
  // The start answer has neither "on" nor "session"; the event has both.
  json rest = *answer;
  rest.erase("url");
  rest.erase("qr");
  EXPECT_EQ(rest, kEmptyStatus);
  ASSERT_EQ(bench.events().size(), 1u);
  EXPECT_EQ(bench.events()[0], with(kEmptyStatus, {{"on", true}, {"session", nearby_session_current()}}));
  EXPECT_EQ(bench.call("nearby_status").value(),
            with(kEmptyStatus, {{"on", true}, {"url", url}, {"qr", answer->at("qr")}}));
  // A second start: another port and token, and no "off" event for the share it replaced.
  const Result<json> again = bench.call("nearby_start", {{"labels", json::object()}});
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_NE(again->at("url"), url);
  ASSERT_EQ(bench.events().size(), 2u);
  EXPECT_EQ(bench.events()[1]["on"], true);
  EXPECT_GT(bench.events()[1]["session"], bench.events()[0]["session"]);

  EXPECT_EQ(bench.call("nearby_stop").value(), nullptr);
  EXPECT_EQ(bench.call("nearby_status").value(), (json{{"on", false}}));
  ASSERT_EQ(bench.events().size(), 3u);
  EXPECT_EQ(bench.events()[2], with(kEmptyStatus, {{"on", false}, {"session", bench.events()[1]["session"]}}));
  // Nothing runs: the stop answers null and tells nobody.
  EXPECT_EQ(bench.call("nearby_stop").value(), nullptr);
  EXPECT_EQ(bench.events().size(), 3u);
}

// The user's Stop: the pages still open ask once more and hear "404 Not Found", so they say that sharing has
// ended within a poll instead of giving up half a minute later; then the port closes.
TEST(NearbyStart, TheUsersStopTellsTheOpenPagesThatSharingEndedThenClosesThePort) {
  NearbyBench bench;
  ASSERT_TRUE(bench.start());
  const std::uint16_t port = bench.port();
  const std::shared_ptr<NearbyServer> server = nearby_slot(bench.app().state()).running.copy()->server;
  // A page's poll from 127.0.0.`from`: its connection waits for the listener's next look, one accept poll later.
  const auto poll = [&](std::uint8_t from) {
    const base::UniqueFd client = net::testing::connect_from(from, port);
    std::string status;
    std::thread page([&] {
      status = net::testing::status_line(
          client, "GET /" + server->token + "/captions?v=phone&rev=-1 HTTP/1.1\r\nHost: " + server->host + "\r\n\r\n");
    });
    bench.t.clock.await_waiters(1);
    bench.t.clock.advance(kAcceptPoll);
    page.join();
    return status;
  };
  EXPECT_EQ(poll(3), "HTTP/1.1 200 OK") << "the page open before the stop";
  const base::SteadyTime stopped = bench.t.clock.now();
  EXPECT_EQ(bench.call("nearby_stop").value(), nullptr);
  ASSERT_EQ(bench.events().back()["on"], false);
  EXPECT_EQ(poll(9), "") << "a stranger gets not a byte while the share ends";
  EXPECT_EQ(poll(3), "HTTP/1.1 404 Not Found");
  EXPECT_LT(bench.t.clock.now() - stopped, net::kEndNotice);
  EXPECT_TRUE(base::testing::drive_until(bench.t.clock, kAcceptPoll, [&] { return net::testing::refused(port); }));
  EXPECT_GE(bench.t.clock.now() - stopped, net::kEndNotice);
  EXPECT_EQ(bench.events().size(), 2u) << "the winding down tells the windows nothing";
}

// Every start past the profile and policy checks raises the counter, so the "off" after a failed start
// carries a number above the share's own and late pushes of that share are dropped.
TEST(NearbyStart, SessionNumbersRiseOverStartRestartFailedStartAndStop) {
  NearbyBench bench;
  const std::uint64_t first = bench.start().value().session;
  const std::uint64_t second = bench.start().value().session;
  EXPECT_EQ(second, first + 1);
  bench.network.set_interfaces({});
  EXPECT_EQ(nearby_start_error_of(bench.start()), "no-network");
  EXPECT_EQ(nearby_session_current(), second + 1);
  // The failed choice stopped nothing: the share still runs.
  EXPECT_NE(bench.port(), 0);
  nearby_stop_and_emit(bench.app());
  const auto events = bench.events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0]["session"], first);
  EXPECT_EQ(events[1]["session"], second);
  EXPECT_EQ(events[2]["on"], false);
  EXPECT_EQ(events[2]["session"], second + 1);
}

// A start that fails once it has stopped the running share tells the windows that sharing is off, so none keeps
// showing a dead address.
TEST(NearbyStart, ABindFailureAfterTheOldShareStoppedSendsTheOffEvent) {
  NearbyBench bench;
  ASSERT_TRUE(bench.start());
  bench.services.listen = [](const Ipv4&) -> Result<base::UniqueFd> {
    return fail(ErrorKind::Io, net::io_error_text(EADDRNOTAVAIL));
  };
  EXPECT_EQ(nearby_start_error_of(bench.start()), "unavailable: Cannot assign requested address");
  EXPECT_EQ(nearby_slot(bench.app().state()).running.copy(), nullptr);
  const auto events = bench.events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1], with(kEmptyStatus, {{"on", false}, {"session", nearby_session_current()}}));
  // With nothing running the same failure has nobody to tell.
  EXPECT_EQ(nearby_start_error_of(bench.start()), "unavailable: Cannot assign requested address");
  EXPECT_EQ(bench.events().size(), 2u);
}

TEST(NearbyStart, TheProfileAndThePolicyRefuseBeforeAnythingChanges) {
  struct Case {
    const char* profile;
    const char* policy;  // the TAVRO_POLICY file's text, or null for none
    const char* want;    // the error, or "" for a start
  };
  const Case cases[] = {
      {"viewing", nullptr, "viewing"},
      {"meeting", nullptr, ""},
      {"meeting", R"({"disable_screen_nearby": true})", "policy"},
      {"talk", R"({"disable_screen_nearby": true})", ""},
      {"talk", R"({"offline": true})", "policy"},
      {"meeting", R"({"offline": true})", "policy"},
  };
  for (const Case& c : cases) {
    NearbyBench bench;
    base::testing::TempFolder folder;
    if (c.policy != nullptr) bench.t.env["TAVRO_POLICY"] = folder.write("policy.json", c.policy).string();
    bench.settings.profile = c.profile;
    const std::uint64_t before = nearby_session_current();
    const Result<NearbyStarted> started = bench.start();
    const std::string what = std::string(c.profile) + " " + (c.policy ? c.policy : "no policy");
    if (*c.want == '\0') {
      EXPECT_TRUE(started) << what << ": " << (started ? "" : started.error().message);
    } else {
      ASSERT_FALSE(started) << what;
      EXPECT_EQ(started.error().message, c.want) << what;
      EXPECT_EQ(nearby_session_current(), before) << what;
      EXPECT_TRUE(bench.events().empty()) << what;
    }
  }
}

TEST(NearbyStart, APickedAddressAmongTheInterfacesIsUsedAndRemembered) {
  struct Case {
    const char* what;
    std::optional<std::string> address;
    std::optional<Ipv4> route;
    std::string host;  // the share address's host
    std::optional<Ipv4> remembered;
  };
  const Case cases[] = {
      {"the second interface", "192.168.1.10", std::nullopt, "192.168.1.10", Ipv4{192, 168, 1, 10}},
      {"no interface's", "10.9.9.9", std::nullopt, "10.0.0.7", std::nullopt},
      {"not an address", "wlan0", std::nullopt, "10.0.0.7", std::nullopt},
      {"nothing picked, a private route", std::nullopt, Ipv4{172, 20, 0, 2}, "172.20.0.2", std::nullopt},
      {"the private route picked", "172.20.0.2", Ipv4{172, 20, 0, 2}, "172.20.0.2", Ipv4{172, 20, 0, 2}},
  };
  for (const Case& c : cases) {
    NearbyBench bench;
    bench.network.set_interfaces({{"wlan0", Ipv4{10, 0, 0, 7}, true}, {"eth0", Ipv4{192, 168, 1, 10}, true}});
    bench.network.set_route(c.route);
    const Result<NearbyStarted> started = bench.start(c.address);
    ASSERT_TRUE(started) << c.what;
    EXPECT_TRUE(started->url.starts_with("http://" + c.host + ":")) << c.what << ": " << started->url;
    EXPECT_EQ(nearby_remembered_address(nearby_slot(bench.app().state())), c.remembered) << c.what;
  }
}

TEST(NearbyNetworks, TheChosenAddressComesFirst) {
  NearbyBench bench;
  bench.network.set_interfaces({{"wlan0", Ipv4{10, 0, 0, 7}, true},
                                {"eth0", Ipv4{192, 168, 1, 10}, true},
                                {"eth1", Ipv4{192, 168, 0, 5}, false}});
  EXPECT_EQ(bench.call("nearby_networks").value(), json::parse(R"([{"chosen":true,"interface":"wlan0","ip":"10.0.0.7"},
                            {"chosen":false,"interface":"eth0","ip":"192.168.1.10"}])"));
  nearby_slot(bench.app().state()).remembered_address.replace(Ipv4{192, 168, 1, 10});
  EXPECT_EQ(bench.call("nearby_networks").value(),
            json::parse(R"([{"chosen":true,"interface":"eth0","ip":"192.168.1.10"},
                            {"chosen":false,"interface":"wlan0","ip":"10.0.0.7"}])"));
  bench.network.set_interfaces({});
  EXPECT_EQ(bench.call("nearby_networks").value(), json::array());
}

TEST(NearbyNetworks, RowsShowInterfaceNamesAsGivenAndNothingChosenKeepsTheOrder) {
  const std::vector<NamedAddress> listed = {{"wl\"an<0>", {10, 0, 0, 7}}, {"eth0", {10, 0, 0, 8}}};
  EXPECT_EQ(network_rows(listed, std::nullopt).dump(), R"([{"chosen":false,"interface":"wl\"an<0>","ip":"10.0.0.7"},)"
                                                       R"({"chosen":false,"interface":"eth0","ip":"10.0.0.8"}])");
}

TEST(NearbyStart, ALabelsArgumentThatIsNoRecordIsRefusedByName) {
  NearbyBench bench;
  const Result<json> answer = bench.call("nearby_start", {{"labels", json::array({1})}});
  ASSERT_FALSE(answer);
  EXPECT_TRUE(answer.error().message.starts_with("invalid args `labels` for command `nearby_start`"))
      << answer.error().message;
  EXPECT_TRUE(bench.events().empty());
}

}  // namespace
}  // namespace tavro::app::sharing

namespace tavro::app::sharing {
namespace {

// Starts and stops on one thread while phones connect, windows ask the status and the look changes on
// others (run under the thread checker too). The connections are served by the real handler on threads counted
// from their start, so that the test ends only after the last one (it reads the bench's clock) has returned.
TEST(NearbyStart, StartsStopsAndConnectionsRace) {
  NearbyBench bench;
  std::atomic<int> running{0};
  bench.services.spawn = [&running](base::ThreadOptions options, std::function<void()> body) {
    running.fetch_add(1);
    Result<base::Thread> thread = base::spawn_thread(std::move(options), [&running, body = std::move(body)] {
      body();
      running.fetch_sub(1);
    });
    if (!thread) running.fetch_sub(1);
    return thread;
  };
  core::App& app = bench.app();
  std::atomic<bool> done{false};
  std::vector<std::thread> others;
  others.emplace_back([&] {
    while (!done.load()) bench.t.clock.advance(kAcceptPoll);  // the listeners' sleeps end
  });
  others.emplace_back([&] {
    while (!done.load()) {
      if (const std::uint16_t port = bench.port(); port != 0) {
        base::UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(port);
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        (void)::connect(socket.get(), reinterpret_cast<const sockaddr*>(&server), sizeof server);
      }
    }
  });
  others.emplace_back([&] {
    while (!done.load()) {
      (void)bench.call("nearby_status");
      nearby_look_set(nearby_slot(app.state()), {"rounded", "wide", "auto", "dark"});
    }
  });
  constexpr int kRounds = 20;
  for (int i = 0; i < kRounds; ++i) {
    ASSERT_TRUE(bench.start()) << i;
    nearby_stop_and_emit(app);
  }
  done = true;
  for (std::thread& thread : others) thread.join();
  (void)nearby_server_stop(nearby_slot(app.state()));  // the exit's stop: the last share winding down ends at once
  EXPECT_TRUE(base::testing::eventually([&] { return running.load() == 0; }));
  EXPECT_EQ(nearby_slot(app.state()).running.copy(), nullptr);
  const auto events = bench.events();
  ASSERT_EQ(events.size(), 2u * kRounds);
  for (int i = 0; i < kRounds; ++i) {
    EXPECT_EQ(events[2 * i]["on"], true);
    EXPECT_EQ(events[2 * i + 1]["on"], false);
    EXPECT_EQ(events[2 * i + 1]["session"], events[2 * i]["session"]);
  }
}

}  // namespace
}  // namespace tavro::app::sharing
