#include "account/account_state.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "account/account_hooks.h"
#include "account/cloud_access.h"
#include "account/service_address.h"
#include "account/testing/fake_vault.h"
#include "base/files.h"
#include "core/app.h"
#include "core/testing/test_app.h"
#include "fakes/cloud/server_fixture.h"
#include "settings/record.h"

namespace tavro::app::account {
namespace {

using tavro::account::AccountError;
using testing::FakeVault;

constexpr std::string_view kDevice = "0123456789abcdef0123456789abcdef";

std::string golden(std::string_view device, bool vaulted, std::string_view account) {
  return "{\n  \"credential\": null,\n  \"vaulted\": " + std::string(vaulted ? "true" : "false") +
         ",\n  \"device_id\": \"" + std::string(device) + "\",\n  \"account\": " + std::string(account) + "\n}";
}

class AccountStateTest : public cloud::fakes::ServerFixture {
 protected:
  std::filesystem::path config() const { return t.home.path() / "config" / "tavro"; }

  // app: the App with AppState and the account state made over the fake vault.
  core::App& app() {
    core::App& made = t.make_with(settings::settings_default());
    const auto loaded = account_state_new(
        made, {.vault = [this](const std::filesystem::path&) { return vault; }, .roots = roots(), .worker = false});
    EXPECT_TRUE(loaded) << loaded.error().message;
    return made;
  }
  // signed_in_file: an account file whose session the vault holds.
  void signed_in_file() {
    ASSERT_TRUE(base::write_file_atomic(config() / "account.json", golden(kDevice, true, "\"a@b.c\"")));
    vault->held = "the-credential";
  }
  void configure() { t.env["TAVRO_ACCOUNT_SERVER"] = base_url() + "/"; }

  void SetUp() override {
    ServerFixture::SetUp();
    std::filesystem::create_directories(config());
  }

  core::testing::TestApp t;
  std::shared_ptr<FakeVault> vault = std::make_shared<FakeVault>();
};

TEST(AccountFilePath, TheVariableOrTheConfigurationFolder) {
  const std::filesystem::path folder = "/home/u/.config/tavro";
  const auto path = [&](std::optional<std::string> value) {
    return account_file_path([&](std::string_view) { return value; }, folder);
  };
  EXPECT_EQ(path(std::nullopt), folder / "account.json");
  EXPECT_EQ(path(""), folder / "account.json");
  EXPECT_EQ(path("me.json"), folder / "me.json");
  EXPECT_EQ(path("/srv/acc/me.json"), std::filesystem::path("/srv/acc/me.json"));
}

TEST_F(AccountStateTest, TheFirstStartWritesTheFileAndTheSecondKeepsIt) {
  core::App& made = app();
  const auto state = account_state_of(made);
  ASSERT_NE(state, nullptr);
  EXPECT_FALSE(state->client());  // TAVRO_ACCOUNT_SERVER is not set: not configured
  const std::filesystem::path file = config() / "account.json";
  const std::string text = base::read_file(file, 4096).value_or("");
  const std::string device = text.substr(text.find("\"device_id\": \"") + 14, 32);
  EXPECT_EQ(text, golden(device, false, "null"));
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all, base::kPrivateFile);
  EXPECT_EQ(state->team_glossary_file(), config() / "team-glossary.json");
  EXPECT_EQ(state->lan_name_file(), config() / "lan-name.json");
  EXPECT_EQ(state->status(), AccountStatus{});
  EXPECT_EQ(account_status_json(state->status()),
            nlohmann::json::parse(R"({"server":false,"account":null,"sign_in_off":false,"team_glossary":null})"));

  core::testing::TestApp second;
  second.env = t.env;
  core::App& again = second.make_with(settings::settings_default());
  ASSERT_TRUE(account_state_new(again, {.vault = [this](const std::filesystem::path&) { return vault; }}));
  EXPECT_EQ(base::read_file(file, 4096), text);
}

TEST_F(AccountStateTest, TheAccountFileVariablePlacesAllThreeFiles) {
  const std::filesystem::path elsewhere = t.home.path() / "elsewhere" / "me.json";
  for (const std::string& named : {std::string("me.json"), elsewhere.string()}) {
    SCOPED_TRACE(named);
    core::testing::TestApp each;
    each.env["TAVRO_ACCOUNT_FILE"] = named;
    std::filesystem::create_directories(each.home.path() / "config" / "tavro");
    core::App& made = each.make_with(settings::settings_default());
    ASSERT_TRUE(account_state_new(made, {.vault = [this](const std::filesystem::path&) { return vault; }}));
    const std::filesystem::path file =
        named == "me.json" ? each.home.path() / "config" / "tavro" / "me.json" : elsewhere;
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(account_state_of(made)->lan_name_file(), file.parent_path() / "lan-name.json");
    EXPECT_EQ(account_state_of(made)->team_glossary_file(), file.parent_path() / "team-glossary.json");
  }
}

TEST_F(AccountStateTest, WithoutASessionTheTeamGlossaryFileGoes) {
  ASSERT_TRUE(base::write_file_atomic(config() / "team-glossary.json", "{}"));
  app();
  EXPECT_FALSE(std::filesystem::exists(config() / "team-glossary.json"));
}

TEST_F(AccountStateTest, TheClientOnlyWhenConfiguredAndNotOffline) {
  configure();
  signed_in_file();
  core::App& made = app();
  ASSERT_TRUE(account_state_of(made)->client());
  EXPECT_EQ(account_state_of(made)->client()->base_url(), base_url());
  EXPECT_EQ(account_state_of(made)->client()->platform(), "linux");
  EXPECT_TRUE(account_signed_in(made));
  EXPECT_EQ(account_state_of(made)->status(),
            (AccountStatus{.server = true, .account = "a@b.c", .sign_in_off = false, .team_glossary = std::nullopt}));
  account_state_of(made)->team().replace(Team{.version = "1", .glossary = "a\nb\n"});
  EXPECT_EQ(account_state_of(made)->status().team_glossary, 2u);
  account_state_of(made)->break_session_lock();
  EXPECT_FALSE(account_signed_in(made));
  EXPECT_EQ(account_state_of(made)->status().account, std::nullopt);

  core::testing::TestApp other;
  other.env = t.env;
  other.env["TAVRO_POLICY"] = (t.home.path() / "policy.json").string();
  ASSERT_TRUE(base::write_file_atomic(t.home.path() / "policy.json", R"({"offline":true})"));
  core::App& off = other.make_with(settings::settings_default());
  ASSERT_TRUE(account_state_new(off, {.vault = [this](const std::filesystem::path&) { return vault; }}));
  EXPECT_FALSE(account_state_of(off)->client());
  EXPECT_FALSE(account_signed_in(off));
}

TEST(AccountWords, TheWordOfEachFailure) {
  struct Case {
    AccountError error;
    std::string word;
    std::string kind;
  };
  const std::vector<Case> cases = {
      {AccountError::transport("down"), "network", "network"},
      {AccountError::unexpected("odd"), "invalid-response", "network"},
      {AccountError::not_signed_in(), "not-signed-in", "network"},
      {AccountError::refused("signed_out", "m"), "signed-out", "signed_out"},
      {AccountError::refused("Signed_Out", "m"), "rejected", "Signed_Out"},
      {AccountError::refused("rate_limited", "m"), "rejected", "rate_limited"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word + " " + c.error.code);
    EXPECT_EQ(account_failure_word(c.error), c.word);
    EXPECT_EQ(account_error_kind(c.error), c.kind);
  }
}

TEST_F(AccountStateTest, SignedOutByTheServiceEndsTheSessionOnlyForItsExactCode) {
  configure();
  signed_in_file();
  core::App& made = app();
  auto state = account_state_of(made);
  state->team().replace(Team{.version = "1", .glossary = "a"});
  ASSERT_TRUE(base::write_file_atomic(state->lan_name_file(), "{}"));

  EXPECT_EQ(signed_out_by_service(*state, AccountError::refused("SIGNED_OUT", "m")), "rejected");
  EXPECT_TRUE(account_signed_in(made));
  EXPECT_TRUE(std::filesystem::exists(state->lan_name_file()));

  EXPECT_EQ(signed_out_by_service(*state, AccountError::refused("signed_out", "m")), "signed-out");
  EXPECT_FALSE(account_signed_in(made));
  EXPECT_EQ(state->team().copy(), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(state->lan_name_file()));
  EXPECT_EQ(base::read_file(config() / "account.json", 4096), golden(kDevice, false, "null"));
  EXPECT_EQ(vault->held, std::nullopt);
}

TEST_F(AccountStateTest, LanIdentitySendsNothingWithoutClientOrSession) {
  server().answer("/v2/lan/name", {.status = 200, .body = R"({"name":"desk.lan"})"});
  server().answer("/v2/lan/certificate", {.status = 200, .body = R"({"status":"issued","certificate":"PEM"})"});
  {
    signed_in_file();  // a session, but no service
    core::App& made = app();
    auto state = account_state_of(made);
    EXPECT_EQ(state->lan_name(0x7F000001).error(), AccountError::not_signed_in());
    EXPECT_EQ(state->lan_certificate(std::nullopt).error(), AccountError::not_signed_in());
    EXPECT_FALSE(lan_identity_lookup(made));
  }
  EXPECT_TRUE(server().requests().empty());

  core::testing::TestApp configured;
  configured.env["TAVRO_ACCOUNT_SERVER"] = base_url();
  core::App& made = configured.make_with(settings::settings_default());
  auto empty_vault = std::make_shared<FakeVault>();
  ASSERT_TRUE(account_state_new(
      made, {.vault = [&](const std::filesystem::path&) { return empty_vault; }, .roots = roots(), .worker = false}));
  EXPECT_EQ(account_state_of(made)->lan_name(0x7F000001).error(), AccountError::not_signed_in());
  EXPECT_FALSE(lan_identity_lookup(made));
  EXPECT_TRUE(server().requests().empty());
}

TEST_F(AccountStateTest, LanIdentityAsksUnderTheSessionLock) {
  server().answer("/v2/lan/name", {.status = 200, .body = R"({"name":"desk.lan"})"});
  server().answer("/v2/lan/certificate", {.status = 200, .body = R"({"status":"issued","certificate":"PEM"})"});
  configure();
  signed_in_file();
  core::App& made = app();
  const auto lan = lan_identity_lookup(made);
  ASSERT_TRUE(lan);
  EXPECT_EQ(lan->lan_name_file, config() / "lan-name.json");
  EXPECT_EQ(lan->identity->lan_name(0xC0A80002), "desk.lan");
  const std::vector<std::uint8_t> csr = {1, 2, 3};
  EXPECT_EQ(lan->identity->lan_certificate(std::span<const std::uint8_t>(csr))->certificate, "PEM");
  const auto requests = server().requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].body,
            R"({"address":"192.168.0.2","credential":"the-credential","device":")" + std::string(kDevice) + R"("})");
  EXPECT_EQ(requests[1].body,
            R"({"credential":"the-credential","csr":"AQID","device":")" + std::string(kDevice) + R"("})");

  account_state_of(made)->break_session_lock();
  EXPECT_EQ(lan->identity->lan_name(1).error(), AccountError::unexpected(std::string(kAccountUnavailable)));
  EXPECT_FALSE(lan_identity_lookup(made));
  EXPECT_EQ(server().requests().size(), 2u);
}

TEST_F(AccountStateTest, TheCloudVoiceNeedsTheSettingTheServiceAndASession) {
  settings::Settings on = settings::settings_default();
  on.whisper_cloud = true;
  on.whisper_cloud_voices = "ko=voiceA, en=voiceB";
  const settings::Settings off = settings::settings_default();

  configure();
  signed_in_file();
  core::App& made = app();
  settings::VoicePlan plan{.language = "ko"};
  cloud_voice_start(made, plan, off);
  EXPECT_EQ(plan.cloud_voice, nullptr);

  cloud_voice_start(made, plan, on);
  ASSERT_NE(plan.cloud_voice, nullptr);
  const cloud::CloudVoiceConfig& config = plan.cloud_voice->config();
  EXPECT_EQ(config.voices, (std::map<std::string, std::string>{{"en", "voiceB"}, {"ko", "voiceA"}}));
  using std::chrono::seconds;
  EXPECT_EQ(std::vector<base::Duration>({config.connect_timeout, config.first_audio_timeout, config.caption_timeout,
                                         config.refresh_before, config.rest}),
            std::vector<base::Duration>({seconds(3), seconds(4), seconds(20), seconds(10), seconds(60)}));
  const auto first = plan.cloud_voice;
  cloud_voice_start(made, plan, on);
  EXPECT_NE(plan.cloud_voice, first);        // a second start replaces the first voice
  EXPECT_TRUE(server().requests().empty());  // made, not yet connected

  // The program's hook is the same step.
  settings::VoicePlan hooked;
  program_account_hooks().cloud_voice_start(made, hooked, on);
  EXPECT_NE(hooked.cloud_voice, nullptr);

  // Without a session, offline, or with a broken lock the plan stays as it was.
  ASSERT_TRUE(*account_state_of(made)->with_session(
      [](AccountRecord& record) { return account_record_clear(record).has_value(); }));
  settings::VoicePlan unsigned_plan;
  cloud_voice_start(made, unsigned_plan, on);
  EXPECT_EQ(unsigned_plan.cloud_voice, nullptr);
}

// The signed-in account is the token source of cloud translation without a key of the user's own, and of
// boosted recognition when the session asks for it; signed out, nothing is attached.
TEST_F(AccountStateTest, CloudAccessGivesTheAccountsRouteWhereTheSessionHasNoKeyOfItsOwn) {
  configure();
  signed_in_file();
  core::App& made = app();
  const engine::BoostRoute route{.base_url = service_base_url(made.env()).value_or(""),
                                 .credential = "the-credential",
                                 .device = std::string(kDevice)};
  ASSERT_EQ(account_route(made), route);

  engine::SessionConfig config;
  config.cloud = engine::CloudTranslation{.api_key = "  "};
  cloud_access_attach(made, config, false);
  EXPECT_EQ(config.cloud->token_service, route) << "a blank key is no key";
  EXPECT_FALSE(config.boost_route);

  engine::SessionConfig own;
  own.cloud = engine::CloudTranslation{.api_key = "own-key"};
  cloud_access_attach(made, own, true);
  EXPECT_FALSE(own.cloud->token_service) << "the user's own key goes to the service itself";
  EXPECT_EQ(own.boost_route, route);

  engine::SessionConfig device;  // no cloud translation, no boost: nothing to give
  cloud_access_attach(made, device, false);
  EXPECT_FALSE(device.cloud || device.boost_route);
  EXPECT_TRUE(server().requests().empty()) << "attached, not yet asked";

  ASSERT_TRUE(*account_state_of(made)->with_session(
      [](AccountRecord& record) { return account_record_clear(record).has_value(); }));
  engine::SessionConfig signed_out;
  signed_out.cloud = engine::CloudTranslation{};
  cloud_access_attach(made, signed_out, true);
  EXPECT_FALSE(signed_out.cloud->token_service || signed_out.boost_route);
}

TEST_F(AccountStateTest, NoCloudVoiceOfflineOrWithABrokenLock) {
  settings::Settings on = settings::settings_default();
  on.whisper_cloud = true;
  configure();
  signed_in_file();
  {
    core::App& made = app();
    account_state_of(made)->break_session_lock();
    settings::VoicePlan plan;
    cloud_voice_start(made, plan, on);
    EXPECT_EQ(plan.cloud_voice, nullptr);
  }
  core::testing::TestApp other;
  other.env = t.env;
  ASSERT_TRUE(base::write_file_atomic(t.home.path() / "policy.json", R"({"offline":true})"));
  other.env["TAVRO_POLICY"] = (t.home.path() / "policy.json").string();
  core::App& off = other.make_with(settings::settings_default());
  ASSERT_TRUE(account_state_new(off, {.vault = [this](const std::filesystem::path&) { return vault; }}));
  settings::VoicePlan plan;
  cloud_voice_start(off, plan, on);
  EXPECT_EQ(plan.cloud_voice, nullptr);
  core::testing::TestApp none;  // no account state registered
  settings::VoicePlan untouched;
  cloud_voice_start(none.make_with(settings::settings_default()), untouched, on);
  EXPECT_EQ(untouched.cloud_voice, nullptr);
}

}  // namespace
}  // namespace tavro::app::account
