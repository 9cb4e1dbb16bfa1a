#include "sharing/phones/phones_start.h"

#include <atomic>
#include <chrono>
#include <future>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/testing/clock_drive.h"
#include "base/testing/eventually.h"
#include "base/testing/temp_folder.h"
#include "core/app.h"
#include "core/lifecycle/exit_steps.h"
#include "core/testing/own_process.h"
#include "net/testing/loopback_clients.h"
#include "net/testing/tls_client.h"
#include "net/tls/certificate_pin.h"
#include "sharing/common/sharing_slots.h"
#include "sharing/nearby/share_code.h"
#include "sharing/nearby/sharing_hooks.h"
#include "sharing/phones/phones_commands.h"
#include "sharing/phones/request/phones_request.h"
#include "sharing/testing/nearby_bench.h"

namespace tavro::app::sharing {
namespace {

using net::testing::TlsAnswer;
using net::testing::TlsClient;
using nlohmann::json;
using platform::Ipv4;

// PhonesBench: the nearby bench's App and fake network, whose phones servers listen on 127.0.0.1.
struct PhonesBench : testing::NearbyBench {
  PhonesBench() {
    phones.network = &network;
    phones.listen = services.listen;
  }

  Result<json> phones_call(const std::string& name, const json& args = json::object()) {
    core::CommandHandlers handlers;
    if (auto added = phones_commands_add(handlers, phones); !added) return std::unexpected(added.error());
    std::optional<Result<json>> got;
    core::InvokeReply reply(name, [&got](Result<json> answer) { got = std::move(answer); });
    if (!core::dispatch_command(app(), core::InvokeCall{name, core::CallArguments{args}, "captions", reply},
                                handlers) ||
        !got) {
      return fail(ErrorKind::Internal, "no reply");
    }
    return *got;
  }
  Result<json> start() { return phones_call("phones_start", {{"labels", json::object()}}); }

  std::vector<json> phones_events() const {
    std::vector<json> out;
    for (const auto& sent : t.emitter.sent()) {
      if (sent.event == "phones" && sent.target == "*") out.push_back(sent.payload);
    }
    return out;
  }

  // running: the slot's record; null while off.
  std::shared_ptr<PhonesRunning> running() { return phones_slot(app().state()).running.copy(); }

  PhonesServices phones;
};

// driven: `work` on a thread of its own while the App's clock moves, so that the listener's pauses end.
template <class Work>
auto driven(PhonesBench& bench, Work work) {
  std::atomic<bool> done{false};
  auto result = std::async(std::launch::async, [&] {
    auto got = work();
    done.store(true);
    return got;
  });
  EXPECT_TRUE(base::testing::drive_until(bench.t.clock, std::chrono::milliseconds(20), [&] { return done.load(); }));
  return result.get();
}

// get: a GET of `route` under the link's key, with the link's host as Host.
std::string get(const std::string& link, std::string_view route) {
  const std::string rest = link.substr(std::string_view("https://").size());
  const std::string host = rest.substr(0, rest.find('/'));
  return "GET " + rest.substr(host.size()) + std::string(route) + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n";
}

TEST(PhonesStart, ServesOverTlsUnderTheJoinDetailsAndAnotherStartReplacesIt) {
  PhonesBench bench;
  const Result<json> answer = bench.start();
  ASSERT_TRUE(answer) << answer.error().message;
  const std::string url = answer->at("url");
  EXPECT_TRUE(std::regex_match(url, std::regex(R"(https://10\.0\.0\.7:\d+/[0-9a-f]{32}/)"))) << url;
  EXPECT_EQ(answer->at("address_url"), url);
  EXPECT_EQ(answer->at("trusted"), "off");
  EXPECT_EQ(answer->at("phones"), json::array());
  EXPECT_EQ(answer->at("on"), true);
  const std::shared_ptr<PhonesRunning> first = bench.running();
  ASSERT_TRUE(first);
  EXPECT_EQ(answer->at("qr"), share_code_svg(url + "#k=" + net::certificate_pin(first->certificate)).value());
  EXPECT_EQ(answer->at("address_qr"), nullptr);
  EXPECT_EQ(bench.phones_call("phones_status").value(), *answer);
  ASSERT_EQ(bench.phones_events().size(), 1u);
  EXPECT_EQ(bench.phones_events()[0],
            (json{{"max", 8}, {"on", true}, {"phones", json::array()}, {"session", first->session}}));

  for (const int version : {net::testing::kTls13, net::testing::kTls12}) {
    const auto [pin, got] = driven(bench, [&] {
      TlsClient client(first->port, {.from = 3, .version = version});
      TlsAnswer answered = client.exchange(get(url, "fonts/PretendardVariable.woff2"));
      return std::pair{net::certificate_pin(client.certificate()), answered};
    });
    EXPECT_EQ(pin, net::certificate_pin(first->certificate)) << version;
    EXPECT_EQ(net::testing::status_of(got), "200 OK") << version;
  }

  // A connection of the first server whose request comes after the second start is answered 404.
  TlsClient late(first->port, {.from = 4});
  ASSERT_TRUE(driven(bench, [&] { return late.handshake(); }));
  const Result<json> again = bench.start();
  ASSERT_TRUE(again) << again.error().message;
  const std::shared_ptr<PhonesRunning> second = bench.running();
  EXPECT_NE(again->at("url"), url);
  EXPECT_NE(second->server->key, first->server->key);
  EXPECT_NE(second->port, first->port);
  EXPECT_NE(net::certificate_pin(second->certificate), net::certificate_pin(first->certificate));
  EXPECT_EQ(second->session, first->session + 1);
  EXPECT_GT(second->generation, first->generation);
  late.send(get(url, "fonts/PretendardVariable.woff2"));
  EXPECT_EQ(net::testing::status_of(late.receive()), "404 Not Found");
  const TlsAnswer fresh = driven(bench, [&] {
    TlsClient client(second->port, {.from = 5});
    return client.exchange(get(again->at("url"), "fonts/PretendardVariable.woff2"));
  });
  EXPECT_EQ(net::testing::status_of(fresh), "200 OK");

  EXPECT_EQ(bench.phones_call("phones_stop").value(), nullptr);
  EXPECT_EQ(bench.phones_call("phones_status").value(), (json{{"on", false}}));
  ASSERT_EQ(bench.phones_events().size(), 3u);
  EXPECT_EQ(bench.phones_events()[2]["on"], false);
  EXPECT_EQ(bench.phones_events()[2]["session"], second->session);
  EXPECT_EQ(bench.phones_call("phones_stop").value(), nullptr);
  EXPECT_EQ(bench.phones_events().size(), 3u) << "nothing ran: nobody is told";
}

// The user's Stop: a phone still open polls once more and hears "404 Not Found", so its page says that the
// meeting has ended rather than "Reconnecting…"; a stranger is closed unanswered meanwhile, so that strangers
// holding the connections cannot keep the notice from the phones; then the port closes. The clock moves a
// millisecond at a time while they ask, far less than the wind-down's seconds.
TEST(PhonesStart, TheUsersStopTellsThePhonesStillOpenThatTheMeetingEndedThenClosesThePort) {
  PhonesBench bench;
  const Result<json> answer = bench.start();
  ASSERT_TRUE(answer) << answer.error().message;
  const std::string url = answer->at("url");
  const std::uint16_t port = bench.running()->port;
  const auto ask = [&](std::uint8_t from, std::string_view route) {
    std::atomic<bool> done{false};
    auto asked = std::async(std::launch::async, [&] {
      TlsClient phone(port, {.from = from});
      TlsAnswer got = phone.exchange(get(url, route));
      done.store(true);
      return got;
    });
    EXPECT_TRUE(base::testing::drive_until(bench.t.clock, std::chrono::milliseconds(1), [&] { return done.load(); }));
    return asked.get();
  };
  // The phone's page was open: it had asked under the key.
  EXPECT_EQ(net::testing::status_of(ask(3, "hello")), "200 OK");
  const base::SteadyTime stopped = bench.t.clock.now();
  EXPECT_EQ(bench.phones_call("phones_stop").value(), nullptr);
  ASSERT_EQ(bench.phones_events().back()["on"], false);
  const TlsAnswer stranger = ask(9, "captions?d=1&lang=ko");
  EXPECT_EQ(stranger.bytes, "") << "a stranger gets not a byte while the server ends";
  EXPECT_EQ(net::testing::status_of(ask(3, "captions?d=1&lang=ko")), "404 Not Found");
  EXPECT_LT(bench.t.clock.now() - stopped, net::kEndNotice);
  EXPECT_TRUE(
      base::testing::drive_until(bench.t.clock, kPhonesAcceptIdle, [&] { return net::testing::refused(port); }));
  EXPECT_GE(bench.t.clock.now() - stopped, net::kEndNotice);
  EXPECT_EQ(bench.phones_events().size(), 2u) << "the winding down tells the windows nothing";
}

// The card's commands on a stopped server answer their "nothing runs" values; a number that is no unsigned 32-bit
// integer, or a byAddress that is no boolean, is refused before any work.
TEST(PhonesStart, TheCardsCommandsRefuseWrongArgumentsAndAnswerNothingWhileStopped) {
  PhonesBench bench;
  struct Case {
    const char* command;
    json args;
    std::optional<json> answer;  // none: refused
  };
  const std::vector<Case> cases = {
      {"phones_remove", {{"number", -1}}, std::nullopt},
      {"phones_remove", {{"number", 2.5}}, std::nullopt},
      {"phones_remove", {{"number", 4294967296}}, std::nullopt},
      {"phones_remove", json::object(), std::nullopt},
      {"phones_remove", {{"number", 3}}, false},
      {"phones_copy_app_link", {{"byAddress", "yes"}}, std::nullopt},
      {"phones_copy_app_link", {{"byAddress", true}}, false},
      {"phones_status", json::object(), json{{"on", false}}},
      {"phones_stop", json::object(), nullptr},
  };
  for (const Case& c : cases) {
    const Result<json> got = bench.phones_call(c.command, c.args);
    if (!c.answer) {
      EXPECT_FALSE(got) << c.command << " " << c.args.dump();
      continue;
    }
    ASSERT_TRUE(got) << c.command << " " << got.error().message;
    EXPECT_EQ(*got, *c.answer) << c.command << " " << c.args.dump();
  }
  EXPECT_TRUE(bench.phones_events().empty());
  EXPECT_TRUE(bench.t.clipboard.written().empty());
}

// Six phones' addresses, each of which has asked under the key, with their four open requests each fill the
// server; the 25th connection is closed without a byte, and the 24 are all answered once they send.
TEST(PhonesStart, TwentyFourTlsConnectionsAreServedAndTheTwentyFifthClosedUnread) {
  PhonesBench bench;
  bench.phones.connection = [](base::UniqueFd socket, const net::Peer& peer,
                               const std::shared_ptr<PhonesServer>& server, bool limited) {
    phones_request(std::move(socket), peer, server, limited, {.receive = std::chrono::seconds(60)});
  };
  const Result<json> answer = bench.start();
  ASSERT_TRUE(answer) << answer.error().message;
  const std::shared_ptr<PhonesRunning> running = bench.running();
  std::vector<std::unique_ptr<TlsClient>> phones;
  const bool shaken = driven(bench, [&] {
    for (std::uint8_t from = 2; from < 8; ++from) {
      TlsClient hello(running->port, {.from = from});
      if (net::testing::status_of(hello.exchange(get(answer->at("url"), "hello"))) != "200 OK") return false;
    }
    // Each hello's connection given back before the phones open their four.
    if (!base::testing::eventually([&] { return running->server->open_connections.load() == 0; })) return false;
    for (std::uint8_t from = 2; from < 8; ++from) {
      for (int open = 0; open < 4; ++open) {
        phones.push_back(std::make_unique<TlsClient>(running->port, net::testing::TlsClientOptions{.from = from}));
        if (!phones.back()->handshake()) return false;
      }
    }
    return true;
  });
  ASSERT_TRUE(shaken);
  EXPECT_EQ(running->server->open_connections.load(), 24u);
  const bool refused = driven(bench, [&] {
    const base::UniqueFd late = net::testing::connect_from(8, running->port);
    return net::testing::closed_unanswered(late);
  });
  EXPECT_TRUE(refused) << "the 25th connection";
  for (const auto& phone : phones) {
    phone->send(get(answer->at("url"), "fonts/PretendardVariable.woff2"));
    EXPECT_EQ(net::testing::status_of(phone->receive()), "200 OK");
  }
}

// Quitting while twenty phones are connected: ten in the middle of their TLS handshake (a record's first bytes
// sent, the rest never), ten that had asked under the key in the middle of an audio upload (its head and a fifth
// of a body the server takes sent: a body past the server's bound would be refused and drained for seconds of
// the paced clock), each
// connection waiting up to a minute for more. The program's exit stops the server, cuts its connections off and
// joins their threads at once; the process then ends as the program's does, with no thread left inside OpenSSL as
// its static tables go.
TEST(PhonesQuitDeathTest, TwentyPhonesMidHandshakeAndMidStreamEndWithTheExit) {
  core::testing::expect_in_own_process([] {
    PhonesBench bench;
    bench.t.sharing = program_sharing_hooks();
    bench.phones.connection = [](base::UniqueFd socket, const net::Peer& peer,
                                 const std::shared_ptr<PhonesServer>& server, bool limited) {
      phones_request(
          std::move(socket), peer, server, limited,
          {.receive = std::chrono::minutes(1), .whole = std::chrono::minutes(1), .send = std::chrono::minutes(1)});
    };
    const Result<json> answer = bench.start();
    ASSERT_TRUE(answer) << answer.error().message;
    const std::shared_ptr<PhonesRunning> running = bench.running();
    const std::string link = answer->at("url");
    const std::string rest = link.substr(std::string_view("https://").size());
    const std::string host = rest.substr(0, rest.find('/'));
    const std::string upload = "POST " + rest.substr(host.size()) + "audio?d=phone&free=1 HTTP/1.1\r\nHost: " + host +
                               "\r\nContent-Length: 32000\r\n\r\n" + std::string(6400, '\0');
    std::vector<base::UniqueFd> shaking;
    std::vector<std::unique_ptr<TlsClient>> streaming;
    const bool connected = driven(bench, [&] {
      for (std::uint8_t from = 20; from < 30; ++from) {
        TlsClient hello(running->port, {.from = from});
        if (net::testing::status_of(hello.exchange(get(link, "hello"))) != "200 OK") return false;
      }
      if (!base::testing::eventually([&] { return running->server->open_connections.load() == 0; })) return false;
      for (std::uint8_t from = 10; from < 20; ++from) {
        shaking.push_back(net::testing::connect_from(from, running->port));
        // A handshake record's header and the first bytes of its ClientHello, of the 512 it announces.
        const char partial[] = {0x16, 0x03, 0x01, 0x02, 0x00, 0x01, 0x00, 0x01};
        if (::send(shaking.back().get(), partial, sizeof partial, MSG_NOSIGNAL) != sizeof partial) return false;
      }
      for (std::uint8_t from = 20; from < 30; ++from) {
        streaming.push_back(std::make_unique<TlsClient>(running->port, net::testing::TlsClientOptions{.from = from}));
        if (!streaming.back()->handshake() || !streaming.back()->send(upload)) return false;
      }
      return base::testing::eventually([&] { return running->server->open_connections.load() == 20; });
    });
    ASSERT_TRUE(connected);
    ASSERT_EQ(running->server->connections->running(), 20u);

    const auto began = std::chrono::steady_clock::now();
    core::on_exit(bench.app());
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(10)) << "the connections held the exit";
    EXPECT_EQ(running->server->connections->running(), 0u);
    for (const std::string& name : base::live_thread_names()) EXPECT_NE(name, "tavro-phones-connection");
    for (const auto& phone : streaming) EXPECT_TRUE(phone->receive().closed);
  });
}

// The refusals before the network work leave a running server as it was.
TEST(PhonesStart, TheProfilePolicyAndAddressRefusalsKeepARunningServer) {
  struct Case {
    const char* name;
    const char* profile;
    const char* policy;  // the TAVRO_POLICY file's text, or null for none
    std::vector<platform::NetworkInterface> interfaces;
    std::optional<Ipv4> route;
    const char* want;
  };
  const std::vector<Case> cases = {
      {"talk", "talk", nullptr, {{"wlan0", Ipv4{10, 0, 0, 7}, true}}, std::nullopt, "viewing"},
      {"viewing", "viewing", nullptr, {{"wlan0", Ipv4{10, 0, 0, 7}, true}}, std::nullopt, "viewing"},
      {"offline", "meeting", R"({"offline": true})", {{"wlan0", Ipv4{10, 0, 0, 7}, true}}, std::nullopt, "policy"},
      {"no network", "meeting", nullptr, {}, std::nullopt, "no-network"},
      {"a public route only",
       "meeting",
       nullptr,
       {{"eth0", Ipv4{203, 0, 113, 5}, true}},
       Ipv4{203, 0, 113, 5},
       "not-private"},
  };
  for (const Case& c : cases) {
    PhonesBench bench;
    base::testing::TempFolder folder;
    bench.t.env["TAVRO_POLICY"] = (folder.path() / "policy.json").string();  // none yet
    ASSERT_TRUE(bench.start()) << c.name;
    const std::shared_ptr<PhonesRunning> running = bench.running();
    if (c.policy != nullptr) folder.write("policy.json", c.policy);
    settings::Settings changed = bench.app().state().settings_in_force();
    changed.profile = c.profile;
    bench.app().state().settings.replace(changed);
    bench.network.set_interfaces(c.interfaces);
    bench.network.set_route(c.route);
    const Result<json> refused = bench.start();
    ASSERT_FALSE(refused) << c.name;
    EXPECT_EQ(refused.error().message, c.want) << c.name;
    EXPECT_EQ(bench.running(), running) << c.name;
    EXPECT_EQ(bench.phones_events().size(), 1u) << c.name;
  }
}

TEST(PhonesStart, AFailedSocketLeavesTheServerStoppedAndThePagesTold) {
  PhonesBench bench;
  ASSERT_TRUE(bench.start());
  bench.phones.listen = [](const Ipv4&) { return net::tcp_listen({203, 0, 113, 5}); };
  const Result<json> failed = bench.start();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "unavailable: Cannot assign requested address");
  EXPECT_EQ(bench.running(), nullptr);
  ASSERT_EQ(bench.phones_events().size(), 2u);
  EXPECT_EQ(bench.phones_events()[1]["on"], false);
}

TEST(PhonesStart, TheAddressIsTheNearbySharesWhenItIsAPrivateInterface) {
  PhonesBench bench;
  bench.network.set_interfaces({{"wlan0", Ipv4{10, 0, 0, 7}, true}, {"eth0", Ipv4{192, 168, 1, 20}, true}});
  bench.network.set_route(Ipv4{10, 0, 0, 7});
  ASSERT_TRUE(bench.call("nearby_start", {{"labels", json::object()}, {"address", "192.168.1.20"}}));
  const Result<json> answer = bench.start();
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_TRUE(answer->at("url").get<std::string>().starts_with("https://192.168.1.20:")) << answer->dump();
  EXPECT_EQ(bench.running()->address, (Ipv4{192, 168, 1, 20}));
  bench.call("nearby_stop").value();
  ASSERT_TRUE(bench.start());
  EXPECT_EQ(bench.running()->address, (Ipv4{10, 0, 0, 7})) << "without the share: the route";
}

}  // namespace
}  // namespace tavro::app::sharing
