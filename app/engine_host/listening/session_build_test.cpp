#include "engine_host/listening/session_build.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/app.h"
#include "core/state/app_state.h"
#include "core/testing/test_app.h"
#include "settings/session/voice.h"

namespace tavro::app::engine_host {
namespace {

class SessionBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings.asr_model = t.home.file("models/parakeet.onnx").string();
    settings.llama_server = t.home.file("llama/llama-server").string();
    settings.translation_model = t.home.file("models/translate.gguf").string();
    settings.speakers = false;
    services.policy = [] { return settings::Policy{}; };
    services.loopback_supported = [] { return false; };
  }

  app::core::testing::TestApp t;
  settings::Settings settings = settings::settings_default();
  settings::SettingsServices services;
};

TEST_F(SessionBuildTest, MissingModelsAreTheOnlyFailure) {
  settings.translation_model.clear();
  auto built = session_config_build(t.make_with(settings), settings, services);
  ASSERT_FALSE(built);
  EXPECT_EQ(built.error().message, "translation_model not found");
}

TEST_F(SessionBuildTest, TheLanguageWatchHearsTheUnderstoodLanguagesAndDetectsWithoutAPin) {
  settings.understood_languages = {"ja", "ja-JP", "xx"};
  auto meeting = session_config_build(t.make_with(settings), settings, services);
  ASSERT_TRUE(meeting) << meeting.error().message;
  EXPECT_EQ(meeting->setup.config.extra_languages, std::vector<std::string>{"ja"});
  EXPECT_TRUE(meeting->setup.config.detect_language);

  settings.other_language = "en";  // the pair's own source: nothing to detect
  auto pinned = session_config_build(*t.app, settings, services);
  ASSERT_TRUE(pinned) << pinned.error().message;
  EXPECT_FALSE(pinned->setup.config.detect_language);
}

TEST_F(SessionBuildTest, EverySessionSharesTheProcesssMicrophoneShareAndHush) {
  app::core::App& app = t.make_with(settings);
  auto first = session_config_build(app, settings, services);
  auto second = session_config_build(app, settings, services);
  ASSERT_TRUE(first && second);
  ASSERT_TRUE(first->setup.config.mic_share && first->setup.config.hush);
  EXPECT_EQ(first->setup.config.mic_share, app.state().mic_share);
  EXPECT_EQ(second->setup.config.mic_share, first->setup.config.mic_share);
  EXPECT_EQ(second->setup.config.hush, first->setup.config.hush);
  EXPECT_EQ(first->setup.config.mic_share_mode, engine::MicShareMode::None) << "lending is the face-to-face set-up's";
  EXPECT_FALSE(first->setup.config.echo_leak);
}

TEST_F(SessionBuildTest, ASessionThatSpeaksChecksItsUtterancesAgainstTheProcesssPlayback) {
  settings.source = "mic";
  settings.whisper = true;
  settings.whisper_device = "Headphones";
  app::core::App& app = t.make_with(settings);
  auto built = session_config_build(app, settings, services);
  ASSERT_TRUE(built) << built.error().message;
  ASSERT_TRUE(built->voice && *built->voice);
  ASSERT_TRUE(built->setup.config.echo_leak);
  EXPECT_EQ(built->setup.config.echo_leak->role, engine::LeakRole::Checking);
  EXPECT_EQ(built->setup.config.echo_leak->levels, app.state().playback_levels);

  settings.whisper = false;
  auto silent = session_config_build(app, settings, services);
  ASSERT_TRUE(silent);
  EXPECT_FALSE(silent->setup.config.echo_leak) << "nothing of its own to keep out";
}

// The account's step gives a speaking session its cloud voice; the machine policy read afresh takes it out
// again, and a session that does not speak never asks.
TEST_F(SessionBuildTest, TheCloudVoiceComesThroughTheAccountsHookUnderThePolicy) {
  settings.source = "mic";
  settings.whisper = true;
  settings.whisper_device = "Headphones";
  int asked = 0;
  t.account.cloud_voice_start = [&asked](core::App&, settings::VoicePlan& plan, const settings::Settings&) {
    ++asked;
    plan.cloud_voice =
        std::make_shared<cloud::CloudVoice>(cloud::voice_token_source_new({}), cloud::CloudVoiceConfig{});
  };
  app::core::App& app = t.make_with(settings);
  auto built = session_config_build(app, settings, services);
  ASSERT_TRUE(built && built->voice && *built->voice);
  EXPECT_EQ(asked, 1);
  EXPECT_NE((*built->voice)->cloud_voice, nullptr);

  services.policy = [] { return settings::Policy{.disable_cloud = true}; };
  auto closed = session_config_build(app, settings, services);
  ASSERT_TRUE(closed && closed->voice && *closed->voice);
  EXPECT_EQ((*closed->voice)->cloud_voice, nullptr);

  settings.whisper = false;
  services.policy = [] { return settings::Policy{}; };
  ASSERT_TRUE(session_config_build(app, settings, services));
  EXPECT_EQ(asked, 2);
}

TEST_F(SessionBuildTest, AVoiceThatCannotSpeakIsThePlansWordAndTheSessionStillBuilds) {
  settings.profile = "viewing";
  settings.viewing_language = "en";
  settings.viewing_dub = true;
  auto built = session_config_build(t.make_with(settings), settings, services);
  ASSERT_TRUE(built) << built.error().message;
  ASSERT_FALSE(built->voice);
  EXPECT_EQ(built->voice.error().message, settings::kDubUnsupported);
  EXPECT_TRUE(built->setup.config.viewing);
  EXPECT_FALSE(built->setup.config.echo_leak);
}

TEST_F(SessionBuildTest, CloudTranslationCarriesTheUsersOwnKey) {
  settings.translation = "cloud";
  settings.cloud_consent = 1;
  settings.cloud_api_key = "own-key";
  settings.cloud_base_url = "https://gemini.example";
  auto built = session_config_build(t.make_with(settings), settings, services);
  ASSERT_TRUE(built) << built.error().message;
  ASSERT_TRUE(built->setup.config.cloud);
  EXPECT_EQ(built->setup.config.cloud->api_key, "own-key");
  EXPECT_EQ(built->setup.config.cloud->address_override, "https://gemini.example");
  EXPECT_FALSE(built->setup.config.cloud->token_service) << "no account service: no token service";
}

TEST_F(SessionBuildTest, ThePolicyReadAfreshTakesTheCloudOut) {
  settings.translation = "cloud";
  int reads = 0;
  services.policy = [&reads] {
    ++reads;
    return settings::Policy{.disable_cloud = true};
  };
  auto built = session_config_build(t.make_with(settings), settings, services);
  ASSERT_TRUE(built) << built.error().message;
  EXPECT_FALSE(built->setup.extras.cloud);
  EXPECT_FALSE(built->setup.config.cloud);
  EXPECT_FALSE(built->setup.config.boost_route);
  EXPECT_GE(reads, 2);  // once by the settings' builder, once over what the application attached
  ASSERT_TRUE(built->voice);
  EXPECT_FALSE(*built->voice);  // no earphone voice, no dub
}

// The meeting context's two steps run through its hooks, the glossary before the material; without the hooks
// a session has neither.
TEST_F(SessionBuildTest, TheContextsGlossaryAndThenItsMaterialComeThroughItsHooks) {
  std::vector<std::string> steps;
  t.context.session_glossary = [&](const core::App&, engine::SessionConfig& config,
                                   const settings::Settings& in_force) {
    steps.push_back("glossary:" + in_force.profile);
    config.jargon.push_back({.term = "KPI"});
  };
  t.context.session_material = [&](core::App&, engine::SessionConfig& config) {
    steps.push_back("material:" + std::to_string(config.jargon.size()));
  };
  auto built = session_config_build(t.make_with(settings), settings, services);
  ASSERT_TRUE(built) << built.error().message;
  EXPECT_EQ(steps, (std::vector<std::string>{"glossary:" + settings.profile, "material:1"}));

  app::core::testing::TestApp bare;
  auto plain = session_config_build(bare.make_with(settings), settings, services);
  ASSERT_TRUE(plain) << plain.error().message;
  EXPECT_TRUE(plain->setup.config.jargon.empty());
}

}  // namespace
}  // namespace tavro::app::engine_host
