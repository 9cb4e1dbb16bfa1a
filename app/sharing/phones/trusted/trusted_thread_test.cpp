#include "sharing/phones/trusted/trusted_thread.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/clock_drive.h"
#include "base/testing/temp_folder.h"
#include "base/thread.h"
#include "core/app.h"
#include "fakes/cloud/test_certificates.h"
#include "net/testing/tls_client.h"
#include "net/tls/certificate_names.h"
#include "net/tls/certificate_pin.h"
#include "sharing/common/sharing_slots.h"
#include "sharing/phones/phones_commands.h"
#include "sharing/phones/phones_start.h"
#include "sharing/phones/phones_status.h"
#include "sharing/phones/trusted/trusted_certificate.h"
#include "sharing/phones/trusted/trusted_keys.h"
#include "sharing/testing/nearby_bench.h"
#include "sharing/testing/trusted_fakes.h"

namespace tavro::app::sharing {
namespace {

using namespace std::chrono_literals;
using net::testing::TlsClient;
using nlohmann::json;
using ::testing::Contains;
using testing::FakeLan;

// chain_verifies: whether the chain the client was shown leads to the test CA for `name`.
bool chain_verifies(const TlsClient& client, const std::string& name) {
  const auto certificates = cloud::fakes::test_certificates();
  return certificates && client.chain_leads_to(certificates->ca.string(), name);
}

std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// TrustedStartBench: the phones bench on the real calendar (the test CA's certificates are real-time valid),
// its account a FakeLan and its resolver fixed answers.
struct TrustedStartBench : testing::NearbyBench {
  TrustedStartBench() {
    t.clock.advance(std::chrono::duration_cast<base::Duration>(std::chrono::system_clock::now() - t.clock.wall_now()));
    lan = std::make_shared<FakeLan>(t.clock);
    phones.network = &network;
    phones.listen = services.listen;
    phones.trusted.lan = [this](core::App&) -> std::optional<account::LanAccess> {
      ++lookups;
      if (!signed_in) return std::nullopt;
      return account::LanAccess{.identity = lan, .lan_name_file = path};
    };
    phones.trusted.resolve = [this](std::string_view name) {
      std::lock_guard lock(looked_mutex);
      looked.push_back(t.clock.now());
      return name == "pc1.lan.test" ? answers : std::vector<std::string>{};
    };
  }

  Result<json> start() {
    core::CommandHandlers handlers;
    if (auto added = phones_commands_add(handlers, phones); !added) return std::unexpected(added.error());
    std::optional<Result<json>> got;
    core::InvokeReply reply("phones_start", [&got](Result<json> answer) { got = std::move(answer); });
    if (!core::dispatch_command(
            app(),
            core::InvokeCall{"phones_start", core::CallArguments{json{{"labels", json::object()}}}, "captions", reply},
            handlers) ||
        !got) {
      return fail(ErrorKind::Internal, "no reply");
    }
    return *got;
  }

  std::string state() {
    const auto info = phones_join_info(phones_slot(app().state()));
    return info ? info->state : "";
  }
  // settles: drives the clock until the trusted state is `word` and a "phones" event told it.
  bool settles(const std::string& word) {
    return base::testing::drive_until(t.clock, 1s, [&] {
      if (state() != word) return false;
      for (const json& event : phones_events()) {
        if (event.value("trusted", "") == word) return true;
      }
      return false;
    });
  }
  std::vector<json> phones_events() const {
    std::vector<json> out;
    for (const auto& sent : t.emitter.sent()) {
      if (sent.event == "phones" && sent.target == "*") out.push_back(sent.payload);
    }
    return out;
  }
  std::shared_ptr<PhonesRunning> running() { return phones_slot(app().state()).running.copy(); }

  std::shared_ptr<FakeLan> lan;
  base::testing::TempFolder folder;
  std::filesystem::path path = folder.path() / "account" / "lan-name.json";
  std::vector<std::string> answers = {"fe80::7", "10.0.0.7"};
  bool signed_in = true;
  std::atomic<int> lookups{0};
  std::mutex looked_mutex;
  std::vector<base::SteadyTime> looked;  // when the resolver was asked
  PhonesServices phones;
};

// shown: the certificate a client asking for `name` (none: by address) is shown, and whether its chain
// leads to the test CA for pc1.lan.test.
std::pair<std::vector<std::uint8_t>, bool> shown(TrustedStartBench& bench, std::uint16_t port,
                                                 std::optional<std::string> name) {
  auto got = std::async(std::launch::async, [&] {
    TlsClient client(port, {.from = 3, .server_name = name});
    if (!client.handshake()) return std::pair{std::vector<std::uint8_t>{}, false};
    return std::pair{client.certificate(), chain_verifies(client, "pc1.lan.test")};
  });
  EXPECT_TRUE(
      base::testing::drive_until(bench.t.clock, 20ms, [&] { return got.wait_for(0s) == std::future_status::ready; }));
  return got.get();
}

TEST(TrustedStart, TheTrustedNameComesIntoUseForClientsAskingForIt) {
  TrustedStartBench bench;
  bench.lan->script = {FakeLan::pending(1), FakeLan::issued()};
  const Result<json> answer = bench.start();
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ(answer->at("trusted"), "wait");
  ASSERT_TRUE(bench.settles("on"));
  const std::shared_ptr<PhonesRunning> running = bench.running();
  const std::string trusted_link =
      "https://pc1.lan.test:" + std::to_string(running->port) + "/" + running->server->key + "/";

  const std::vector<json> events = bench.phones_events();
  ASSERT_EQ(events.size(), 2u);  // the start's and the trusted name's
  EXPECT_EQ(events[1]["session"], running->session);
  EXPECT_EQ(events[1]["trusted"], "on");
  EXPECT_EQ(events[1]["url"], trusted_link);
  const json status = phones_status(phones_slot(bench.app().state()));
  EXPECT_EQ(status["url"], trusted_link);
  EXPECT_EQ(status["trusted"], "on");

  const auto [by_name, name_verified] = shown(bench, running->port, "PC1.lan.test");
  EXPECT_TRUE(name_verified);
  EXPECT_THAT(net::certificate_dns_names(by_name), Contains("pc1.lan.test"));
  const auto [by_address, address_verified] = shown(bench, running->port, std::nullopt);
  EXPECT_EQ(net::certificate_pin(by_address), net::certificate_pin(running->certificate));
  EXPECT_FALSE(address_verified);

  EXPECT_EQ(std::filesystem::status(bench.path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  const std::string text = file_text(bench.path);
  std::size_t at = 0;
  for (const char* key : {"name", "key", "chain", "not_before", "not_after", "pending", "address"}) {
    const std::size_t found = text.find("\n  \"" + std::string(key) + "\": ");
    ASSERT_NE(found, std::string::npos) << key;
    EXPECT_GT(found, at) << key;
    at = found;
  }
  EXPECT_EQ(trusted_load(bench.path)->address, "10.0.0.7");
}

TEST(TrustedStart, ANameThatDoesNotLeadHereEndsOffAfterTwoMinutes) {
  for (const std::vector<std::string>& answers :
       {std::vector<std::string>{"fe80::7"}, std::vector<std::string>{"10.0.0.8"}, std::vector<std::string>{}}) {
    TrustedStartBench bench;
    bench.answers = answers;
    bench.lan->script = {FakeLan::issued()};
    ASSERT_TRUE(bench.start());
    ASSERT_TRUE(bench.settles("off"));
    std::lock_guard lock(bench.looked_mutex);
    ASSERT_EQ(bench.looked.size(), 25u);  // at 0 s and every 5 s to 120 s
    // The first pause is timed from the thread's first wait on the clock, which may come a little after the
    // first look-up while other threads move the clock; every later one is exact.
    EXPECT_GE(bench.looked[1] - bench.looked[0], 5s);
    for (std::size_t i = 2; i < bench.looked.size(); ++i) EXPECT_EQ(bench.looked[i] - bench.looked[i - 1], 5s) << i;
    const std::vector<json> events = bench.phones_events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1]["trusted"], "off");
    EXPECT_EQ(events[1]["url"], events[1]["address_url"]);
    EXPECT_EQ(events[1]["session"], bench.running()->session);
  }
}

TEST(TrustedStart, WithoutAnAccountOrWithTheSettingOffTheServerStaysSelfSigned) {
  for (const bool setting : {true, false}) {
    TrustedStartBench bench;
    bench.signed_in = !setting;  // the setting off is never asked past
    bench.settings.phones_trusted_name = setting;
    const Result<json> answer = bench.start();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->at("trusted"), "off");
    EXPECT_EQ(bench.lookups.load(), setting ? 1 : 0);
    EXPECT_TRUE(bench.lan->calls_copy().empty());
    EXPECT_FALSE(std::filesystem::exists(bench.path));
  }
}

TEST(TrustedStart, AFailureSetsOffAndAStoppedServerIsLeftAlone) {
  TrustedStartBench bench;
  bench.lan->name_error = tavro::account::AccountError::transport("no route");
  ASSERT_TRUE(bench.start());
  ASSERT_TRUE(bench.settles("off"));
  EXPECT_EQ(bench.phones_events().back()["trusted"], "off");  // told after the start

  // A server stopped while the service is asked: nothing is changed or told.
  TrustedStartBench stopped;
  stopped.lan->script = {FakeLan::pending(5), FakeLan::issued()};
  ASSERT_TRUE(stopped.start());
  const std::uint64_t session = stopped.running()->session;
  (void)phones_server_stop(phones_slot(stopped.app().state()));
  const bool asked_again =
      base::testing::drive_until(stopped.t.clock, 1s, [&] { return stopped.lan->calls_copy().size() >= 2; });
  EXPECT_TRUE(asked_again);
  EXPECT_FALSE(phones_set_state(phones_slot(stopped.app().state()), session, "off"));
  for (const json& event : stopped.phones_events()) EXPECT_FALSE(event.contains("trusted"));
}

// The hourly renewal on the bench's App, with the FakeLan as the account.
struct RenewalBench : TrustedStartBench {
  TrustedServices services() { return phones.trusted; }
  bool running_flag() { return trusted_refresh_running(app()).load(); }
};

TEST(TrustedRenewal, ADueRecordIsRenewedInTheBackgroundOneAtATime) {
  RenewalBench bench;
  EXPECT_FALSE(trusted_refresh_check(bench.app(), bench.services()));  // no record
  ASSERT_TRUE(trusted_save(bench.path, LanNameRecord{.name = "pc1.lan.test", .address = "10.0.0.9"}));
  bench.lan->script = {FakeLan::pending(1), FakeLan::issued()};
  ASSERT_TRUE(trusted_refresh_check(bench.app(), bench.services()));
  EXPECT_FALSE(trusted_refresh_check(bench.app(), bench.services())) << "one renewal at a time";
  ASSERT_TRUE(base::testing::drive_until(bench.t.clock, 1s, [&] { return !bench.running_flag(); }));
  const auto renewed = trusted_load(bench.path);
  ASSERT_TRUE(renewed);
  EXPECT_FALSE(renewed->chain.empty());
  EXPECT_EQ(renewed->address, "10.0.0.9");
  EXPECT_EQ(bench.lan->addresses.back(), 0x0A000009u);
  EXPECT_FALSE(trusted_refresh_check(bench.app(), bench.services())) << "not due";

  for (const char* address : {"", "10.0.0", "fe80::1"}) {
    ASSERT_TRUE(trusted_save(bench.path, LanNameRecord{.name = "pc1.lan.test", .address = address}));
    EXPECT_FALSE(trusted_refresh_check(bench.app(), bench.services())) << address;
  }
  ASSERT_TRUE(trusted_save(bench.path, LanNameRecord{.name = "pc1.lan.test"}));
  EXPECT_FALSE(trusted_refresh_check(bench.app(), bench.services())) << "no address";
}

TEST(TrustedRenewal, TheHourlyCheckDoesNothingWhileARenewalRuns) {
  RenewalBench bench;
  trusted_refresh_running(bench.app()).store(true);
  EXPECT_FALSE(trusted_refresh_check(bench.app(), bench.services()));
  EXPECT_EQ(bench.lookups.load(), 0);
  trusted_refresh_running(bench.app()).store(false);

  // The timer checks at once and then every hour.
  trusted_renewal_start(bench.app(), bench.services());
  bench.t.clock.await_waiters(1);
  EXPECT_EQ(bench.lookups.load(), 1);
  bench.t.clock.advance(3599s);
  bench.t.clock.await_waiters(1);
  EXPECT_EQ(bench.lookups.load(), 1);
  bench.t.clock.advance(1s);
  ASSERT_TRUE(base::testing::drive_until(bench.t.clock, 1s, [&] { return bench.lookups.load() == 2; }));
  trusted_renewal_start(bench.app(), bench.services());  // a second start adds no timer
  bench.t.clock.await_waiters(1);
  EXPECT_EQ(bench.lookups.load(), 2);
}

TEST(TrustedRenewal, ARenewalThatFailsOrWaitsOutItsBudgetClearsTheRunningFlag) {
  struct Case {
    const char* name;
    FakeLan::Step answer;
    base::Duration ends_after;  // on the clock, from the renewal's start
  };
  const Case cases[] = {
      {"the service fails", {.error = tavro::account::AccountError::transport("down")}, 0s},
      {"the certificate stays pending", FakeLan::pending(15), kTrustedBudget},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenewalBench bench;
    bench.lan->script = {c.answer};
    const auto lan = trusted_lan(bench.app(), bench.services());
    ASSERT_TRUE(lan);
    std::atomic<bool>& running = trusted_refresh_running(bench.app());
    ASSERT_FALSE(running.exchange(true));  // as the check sets it before the start
    const base::SteadyTime start = bench.t.clock.now();
    net::ServeStop stop;
    std::thread renewal([&] { trusted_refresh_thread(*lan, {10, 0, 0, 9}, bench.t.clock, stop, running); });
    // Stepped at most 100 ms at a time, so the flag is seen the moment the renewal gives up.
    const bool cleared = base::testing::drive_until(bench.t.clock, 100ms, [&] { return !bench.running_flag(); });
    renewal.join();
    ASSERT_TRUE(cleared);
    const base::Duration took = bench.t.clock.now() - start;
    EXPECT_GE(took, c.ends_after);
    EXPECT_LT(took, c.ends_after + 1s);
    const auto stored = trusted_load(bench.path);
    EXPECT_TRUE(!stored || stored->chain.empty()) << "no certificate stored";
  }
}

TEST(TrustedRenewal, AStartAndARenewalWritingAtOnceLeaveAWholeFile) {
  RenewalBench bench;
  ASSERT_TRUE(trusted_save(bench.path, LanNameRecord{.name = "pc1.lan.test", .address = "10.0.0.7"}));
  bench.lan->script = {FakeLan::issued()};
  std::atomic<bool> stop{false};
  std::atomic<int> broken{0};
  std::thread reader([&] {
    while (!stop.load()) {
      if (std::filesystem::exists(bench.path) && !trusted_load(bench.path)) ++broken;
    }
  });
  ASSERT_TRUE(trusted_refresh_check(bench.app(), bench.services()));
  ASSERT_TRUE(bench.start());
  EXPECT_TRUE(bench.settles("on"));
  EXPECT_TRUE(base::testing::drive_until(bench.t.clock, 1s, [&] { return !bench.running_flag(); }));
  stop.store(true);
  reader.join();
  EXPECT_EQ(broken.load(), 0);
  const auto record = trusted_load(bench.path);
  ASSERT_TRUE(record);
  EXPECT_TRUE(net::certified_key(record->key, record->chain));
}

}  // namespace
}  // namespace tavro::app::sharing
