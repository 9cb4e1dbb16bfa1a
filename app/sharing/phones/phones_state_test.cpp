#include "sharing/phones/phones_state.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/json.h"
#include "base/testing/temp_folder.h"
#include "net/reply.h"
#include "net/tls/certificate_pin.h"
#include "sharing/phones/phones_server.h"
#include "sharing/testing/phones_testing.h"

namespace tavro::app::sharing {
namespace {

using nlohmann::json;
using testing::join_phone;
using testing::phones_running_in;

std::shared_ptr<const net::TlsIdentity> identity_of(std::vector<std::uint8_t> der) {
  return std::make_shared<const net::TlsIdentity>(net::TlsIdentity{std::move(der)});
}

TEST(PhonesState, NothingRunsNothingAnswers) {
  PhonesSlot slot;
  EXPECT_EQ(phones_address(slot, 1), std::nullopt);
  EXPECT_FALSE(phones_set_state(slot, 1, "wait"));
  EXPECT_FALSE(phones_use_trusted_name(slot, 1, "pc.example", identity_of({9})));
  EXPECT_EQ(phones_join_info(slot), std::nullopt);
  EXPECT_TRUE(phones_list(slot).empty());
}

// The trusted-certificate work of session 3 goes on after the server was started again as session 4.
TEST(PhonesState, AnOldSessionNeverChangesTheNewServer) {
  PhonesSlot slot;
  const std::uint64_t old_session = phones_running_in(slot, {"en", "ko"}).session;
  ASSERT_TRUE(phones_server_stop(slot));
  PhonesRunning& now = phones_running_in(slot, {"en", "ko"});
  ASSERT_EQ(now.session, old_session + 1);
  const auto identity = identity_of({7});

  EXPECT_EQ(phones_address(slot, old_session), std::nullopt);
  EXPECT_FALSE(phones_set_state(slot, old_session, "off"));
  EXPECT_FALSE(phones_use_trusted_name(slot, old_session, "pc.example", identity));
  EXPECT_EQ(identity.use_count(), 1) << "the refused identity is not kept";
  EXPECT_EQ(now.state, "off");
  EXPECT_EQ(now.trusted_link, std::nullopt);
  EXPECT_EQ(now.server->trusted_host.copy(), std::nullopt);
  EXPECT_EQ(now.server->certificates->trusted, nullptr);

  EXPECT_EQ(phones_address(slot, now.session), (platform::Ipv4{192, 168, 1, 20}));
  EXPECT_TRUE(phones_set_state(slot, now.session, "wait"));
  EXPECT_EQ(now.state, "wait");
}

TEST(PhonesState, ATrustedNameIsLowerCasedEverywhereAndItsOnStays) {
  PhonesSlot slot;
  PhonesRunning& running = phones_running_in(slot, {"en", "ko"});
  ASSERT_TRUE(phones_set_state(slot, running.session, "wait"));
  const auto identity = identity_of({7, 7});
  // Only A to Z change: digits, "-", "_" and letters beyond ASCII stay as they are.
  ASSERT_TRUE(phones_use_trusted_name(slot, running.session, "PC-7_Ü.Example.NET", identity));

  const CertificateChoice& choice = *running.server->certificates;
  EXPECT_EQ(choice.trusted_name, "pc-7_Ü.example.net");
  EXPECT_EQ(choice.trusted, identity);
  EXPECT_EQ(running.server->trusted_host.copy(), "pc-7_Ü.example.net:51234");
  EXPECT_EQ(running.trusted_link, "https://pc-7_Ü.example.net:51234/k3y/");
  EXPECT_EQ(running.state, "on");

  // The certificate thread giving up later answers true, but "on" stays.
  EXPECT_TRUE(phones_set_state(slot, running.session, "off"));
  EXPECT_EQ(running.state, "on");

  const std::optional<PhonesJoinInfo> info = phones_join_info(slot);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->link, "https://pc-7_Ü.example.net:51234/k3y/");
  EXPECT_EQ(info->base_link, "https://192.168.1.20:51234/k3y/");
  EXPECT_EQ(info->state, "on");
  EXPECT_EQ(info->fingerprint, net::certificate_pin(running.certificate))
      << "the self-signed one's, not the trusted one's";
}

TEST(PhonesState, JoinDetailsWithoutATrustedName) {
  PhonesSlot slot;
  PhonesRunning& running = phones_running_in(slot, {"en", "ko"}, {0x30, 0x82});
  join_phone(*running.server, "", "en");
  const std::optional<PhonesJoinInfo> info = phones_join_info(slot);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->link, info->base_link);
  EXPECT_EQ(info->state, "off");
  EXPECT_EQ(info->fingerprint, net::certificate_pin(std::vector<std::uint8_t>{0x30, 0x82}));
  EXPECT_EQ(info->phones, json::parse(R"([{"lang":"en","name":"Phone 1","number":1,"status":"idle"}])"));
}

TEST(PhonesRoster, EachPhoneInRoomOrderWithItsPlaceOnTheFloor) {
  PhonesSlot slot;
  PhonesServer& server = *phones_running_in(slot, {"en", "ko"}).server;
  join_phone(server, "Ana", "ko");
  join_phone(server, "<b>Bo</b>", "en");  // a name is data: its markup was taken out at the join
  join_phone(server, "", "ko");
  server.floor.with([](PhonesFloor& floor) noexcept {
    const std::vector<float> samples(100, 0.1f);
    (void)floor_push_turn(floor, 2, samples, false, base::SteadyTime{});
    (void)floor_push_turn(floor, 3, samples, false, base::SteadyTime{});
  });
  const json roster = phones_roster(server);
  EXPECT_EQ(base::dump_json(roster), R"([{"lang":"ko","name":"Ana","number":1,"status":"idle"},)"
                                     R"({"lang":"en","name":"bBo/b","number":2,"status":"on"},)"
                                     R"({"lang":"ko","name":"Phone 3","number":3,"status":"wait"}])");
}

TEST(PhonesList, ThePairsOfThePhonesLanguagesInTheOrderOfTheirFirstPhone) {
  PhonesSlot slot;
  PhonesServer& server = *phones_running_in(slot, {"en", "ko"}).server;
  EXPECT_TRUE(phones_list(slot).empty()) << "no phones, no pairs";
  join_phone(server, "A", "ko");
  join_phone(server, "B", "en");
  join_phone(server, "C", "ko");
  // Korean: the spoken English's pair; English: the Korean target's.
  EXPECT_EQ(phones_list(slot),
            (std::vector<engine::LanguagePair>{{.source = "en", .target = "ko"}, {.source = "ko", .target = "en"}}));
}

TEST(JsonReply, CompactSortedAndSafeForAnyText) {
  const net::HttpReply reply = net::json_reply({{"token", "t\xff"}, {"number", 3}});
  EXPECT_EQ(reply.status, "200 OK");
  EXPECT_EQ(reply.content_type, "application/json; charset=utf-8");
  EXPECT_EQ(reply.body, "{\"number\":3,\"token\":\"t\xEF\xBF\xBD\"}");
}

}  // namespace
}  // namespace tavro::app::sharing
