// The operations on a running phones server that the caption window's card calls: its status, removing a
// phone, the app link on the clipboard, the status event of the trusted name, and a session's phones input.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/app.h"
#include "core/testing/test_app.h"
#include "net/tls/certificate_pin.h"
#include "sharing/common/sharing_slots.h"
#include "sharing/nearby/share_code.h"
#include "sharing/phones/app_link.h"
#include "sharing/phones/engine_phone_audio.h"
#include "sharing/phones/phones_status.h"
#include "sharing/testing/phone_routes_testing.h"
#include "sharing/testing/phones_testing.h"

namespace tavro::app::sharing {
namespace {

using nlohmann::json;
using testing::join_phone;
using testing::phones_running_in;

constexpr std::string_view kAddressLink = "https://192.168.1.20:51234/k3y/";
constexpr std::string_view kTrustedLink = "https://office.lan.example:51234/k3y/";

class PhonesOperations : public ::testing::Test {
 protected:
  PhonesOperations() { app = &t.make_with(settings::settings_default()); }
  PhonesSlot& slot() { return phones_slot(app->state()); }
  // trust: the running server switched to the trusted name, as the trusted-name work leaves it.
  void trust(PhonesRunning& running) {
    ASSERT_TRUE(phones_use_trusted_name(slot(), running.session, "Office.lan.example",
                                        std::make_shared<const net::TlsIdentity>(net::TlsIdentity{{9, 9}})));
  }
  std::vector<json> sent(const std::string& event) const {
    std::vector<json> out;
    for (const auto& one : t.emitter.sent()) {
      if (one.event == event && one.target == "*") out.push_back(one.payload);
    }
    return out;
  }
  std::string pin() const { return net::certificate_pin(std::vector<std::uint8_t>{1, 2, 3}); }

  core::testing::TestApp t;
  core::App* app = nullptr;
};

TEST_F(PhonesOperations, TheStatusWithoutATrustedNameCodesTheAddressLinkWithItsPin) {
  EXPECT_EQ(phones_status(slot()), (json{{"on", false}})) << "exactly this while none runs";
  PhonesRunning& running = phones_running_in(slot(), {"en", "ko"});
  join_phone(*running.server, "Ana", "ko");
  const json status = phones_status(slot());
  const std::string pinned = std::string(kAddressLink) + "#k=" + pin();
  EXPECT_EQ(pin().size(), 43u);
  EXPECT_EQ(status["url"], kAddressLink);
  EXPECT_EQ(status["address_url"], kAddressLink);
  EXPECT_EQ(status["qr"], share_code_svg(pinned).value());
  EXPECT_EQ(status["address_qr"], nullptr);
  EXPECT_EQ(status["trusted"], "off");
  EXPECT_EQ(status["max"], 8);
  EXPECT_EQ(status["on"], true);
  EXPECT_EQ(status["phones"], json::parse(R"([{"lang":"ko","name":"Ana","number":1,"status":"idle"}])"));
  EXPECT_FALSE(status.contains("fingerprint"));
  phones_set_state(slot(), running.session, "wait");
  EXPECT_EQ(phones_status(slot())["trusted"], "wait");
}

TEST_F(PhonesOperations, TheStatusWithATrustedNameCodesItWithoutAPinAndTheAddressLinkWithOne) {
  PhonesRunning& running = phones_running_in(slot(), {"en", "ko"});
  trust(running);
  const json status = phones_status(slot());
  EXPECT_EQ(status["url"], kTrustedLink);
  EXPECT_EQ(status["qr"], share_code_svg(kTrustedLink).value());
  EXPECT_EQ(status["address_url"], kAddressLink);
  EXPECT_EQ(status["address_qr"], share_code_svg(std::string(kAddressLink) + "#k=" + pin()).value());
  EXPECT_EQ(status["trusted"], "on");
}

TEST_F(PhonesOperations, ALinkNoCodeCanHoldGivesNullInItsPlace) {
  PhonesJoinInfo info{.link = "https://name/" + std::string(5000, 'k') + "/",
                      .base_link = std::string(kAddressLink),
                      .phones = json::array(),
                      .fingerprint = "",
                      .state = "on"};
  const json status = phones_status_json(info);
  EXPECT_EQ(status["qr"], nullptr);
  EXPECT_EQ(status["address_qr"], share_code_svg(kAddressLink).value()) << "no pin: the link alone";
  EXPECT_EQ(status["url"], info.link);
}

TEST_F(PhonesOperations, RemovingRaisesTheRevisionEvenForAPhoneNotThere) {
  EXPECT_FALSE(phones_remove(slot(), 1)) << "no server";
  PhonesRunning& running = phones_running_in(slot(), {"en", "ko"});
  PhonesServer& server = *running.server;
  const std::uint32_t ana = join_phone(server, "Ana", "ko");
  join_phone(server, "Bo", "en");
  const std::uint64_t before = server.roster_revision.load();
  EXPECT_TRUE(phones_remove(slot(), ana));
  EXPECT_EQ(server.roster_revision.load(), before + 1);
  EXPECT_FALSE(phones_remove(slot(), ana)) << "gone already";
  EXPECT_FALSE(phones_remove(slot(), 77));
  EXPECT_EQ(server.roster_revision.load(), before + 3);
  EXPECT_EQ(testing::phone_numbers(phones_roster(server)), (std::vector<std::uint32_t>{2}));
}

TEST_F(PhonesOperations, TheAppLinkCopiedByNameOrByAddress) {
  struct Case {
    const char* name;
    bool trusted;
    bool by_address;
    std::string copied;
  };
  const std::string pinned =
      std::string(kAddressLink) + "#k=" + net::certificate_pin(std::vector<std::uint8_t>{1, 2, 3});
  const std::vector<Case> cases = {
      {"no trusted name", false, false, pinned},
      {"no trusted name, by address", false, true, pinned},
      {"a trusted name", true, false, std::string(kTrustedLink)},
      {"a trusted name, by address", true, true, pinned},
  };
  for (const Case& c : cases) {
    core::testing::TestApp each;
    core::App& one = each.make_with(settings::settings_default());
    EXPECT_EQ(phones_copy_app_link(one, c.by_address).value(), false) << c.name << ": no server";
    PhonesRunning& running = phones_running_in(phones_slot(one.state()), {"en", "ko"});
    if (c.trusted) {
      ASSERT_TRUE(phones_use_trusted_name(phones_slot(one.state()), running.session, "office.lan.example",
                                          std::make_shared<const net::TlsIdentity>(net::TlsIdentity{{9}})));
    }
    EXPECT_EQ(phones_copy_app_link(one, c.by_address).value(), true) << c.name;
    EXPECT_EQ(each.clipboard.written(), std::vector<std::string>{c.copied}) << c.name;
  }
  EXPECT_EQ(phones_app_link({.link = "l", .base_link = "l", .phones = {}, .fingerprint = "", .state = "off"}, true),
            "l")
      << "no pin: the address link alone";
}

TEST_F(PhonesOperations, AClipboardThatRefusesGivesItsOwnWords) {
  phones_running_in(slot(), {"en", "ko"});
  t.clipboard.refuse("the display went away");
  const Result<bool> copied = phones_copy_app_link(*app, false);
  ASSERT_FALSE(copied);
  EXPECT_EQ(copied.error().message, "the display went away");
}

TEST_F(PhonesOperations, TheStatusEventOnlyWhileThatSessionRuns) {
  PhonesRunning& running = phones_running_in(slot(), {"en", "ko"});
  const std::uint64_t session = running.session;
  trust(running);
  phones_emit_status(*app, session + 1);
  EXPECT_TRUE(sent("phones").empty()) << "another session";
  phones_emit_status(*app, session);
  ASSERT_EQ(sent("phones").size(), 1u);
  json want = phones_status(slot());
  want["session"] = session;
  EXPECT_EQ(sent("phones")[0], want);
  EXPECT_TRUE(phones_server_stop(slot()));
  phones_emit_status(*app, session);
  EXPECT_EQ(sent("phones").size(), 1u) << "stopped: the pages were told it is off";
}

TEST_F(PhonesOperations, ASessionListensToTheHubOnlyWhileTheServerRuns) {
  engine::SessionConfig config;
  config.audio_source = {.kind = engine::AudioSourceKind::Microphone, .device = "USB mic"};
  config.recognizer_folder = {.path = "parakeet"};
  engine::SessionConfig untouched = session_config_clone(config);
  engine_use_phone_audio(*app, config, std::filesystem::path("whisper"));
  EXPECT_EQ(config.audio_source, untouched.audio_source) << "no server: as it was";
  EXPECT_EQ(config.recognizer_folder, untouched.recognizer_folder);

  PhonesRunning& running = phones_running_in(slot(), {"en", "ko"});
  engine_use_phone_audio(*app, config, std::nullopt);
  EXPECT_EQ(config.audio_source.kind, engine::AudioSourceKind::Phones);
  EXPECT_EQ(config.audio_source.phones, running.server->hub);
  EXPECT_EQ(config.audio_source.device, std::nullopt) << "no microphone chosen";
  EXPECT_EQ(config.recognizer_folder.path, "parakeet") << "no viewing model: the recogniser stays";

  config.kept_whisper_folder = engine::ModelFolder{.path = "whisper"};
  engine_use_phone_audio(*app, config, std::filesystem::path("/models/whisper-large-v3-turbo"));
  EXPECT_EQ(config.recognizer_folder.path, "/models/whisper-large-v3-turbo");
  EXPECT_EQ(config.recognizer_kind, static_cast<std::uint8_t>(asr::RecognizerKind::Whisper));
  EXPECT_EQ(config.kept_whisper_folder, std::nullopt);
}

}  // namespace
}  // namespace tavro::app::sharing
