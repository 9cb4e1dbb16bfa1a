#include "engine_host/listening/session_build.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "context/ics/ics_read.h"
#include "context/material/material.h"
#include "context/material/material_event.h"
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

  app::testing::TestApp t;
  settings::Settings settings = settings::settings_default();
  settings::SettingsServices services;
};

// A session configured after a calendar file was opened carries its people and terms, after the correction made
// meanwhile; the meeting's material is the configuration's last step.
TEST_F(SessionBuildTest, TheMeetingsMaterialReachesTheSession) {
  app::App& app = t.make_with(settings);
  const auto calendar = context::ics_read(
      "BEGIN:VEVENT\r\nSUMMARY:Kubernetes review\r\nATTENDEE;CN=Ann Lee:mailto:ann@acme.com\r\nEND:VEVENT\r\n");
  ASSERT_TRUE(calendar);
  (void)context::material_event_put(app, context::material_event_of(*calendar));
  ASSERT_TRUE(context::material_correct(app, "cube a net ease", "Kubernetes", false));
  auto built = session_config_build(app, settings, services);
  ASSERT_TRUE(built) << built.error().message;
  std::vector<std::string> sources;
  for (const auto& entry : built->setup.config.context_texts.material) sources.push_back(entry.source);
  EXPECT_EQ(sources, (std::vector<std::string>{"Kubernetes", "Ann Lee", "Ann", "Lee", "Acme"}));
  EXPECT_EQ(built->setup.config.context_texts.material[0].heard_as, std::vector<std::string>{"cube a net ease"});
}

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
  app::App& app = t.make_with(settings);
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
  app::App& app = t.make_with(settings);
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
  EXPECT_GE(reads, 2);  // once by the settings' builder, once over what the application attached
  ASSERT_TRUE(built->voice);
  EXPECT_FALSE(*built->voice);  // no earphone voice, no dub
}

std::vector<std::string> pack_ids(const std::vector<translate::GlossaryPack>& packs) {
  std::vector<std::string> ids;
  for (const translate::GlossaryPack& pack : packs) ids.push_back(pack.id);
  return ids;
}

// A meeting with the finance pack chosen: its entries for the translation, the field packs as candidates and
// the jargon terms of the finance section with their spellings; the Korean slang pack only while viewing.
TEST_F(SessionBuildTest, TheChosenPacksTheCandidatesAndTheJargonTerms) {
  settings.term_packs = {"finance", "ko-slang"};
  app::App& app = t.make_with(settings);
  auto meeting = session_config_build(app, settings, services);
  ASSERT_TRUE(meeting) << meeting.error().message;
  const engine::SessionConfig& config = meeting->setup.config;
  EXPECT_EQ(pack_ids(config.chosen_packs), std::vector<std::string>{"finance"});
  ASSERT_EQ(config.chosen_packs.size(), 1u);
  EXPECT_EQ(config.chosen_packs[0].entries.size(), 65u);
  EXPECT_EQ(config.candidate_packs.size(), 25u) << "the field packs but finance";
  EXPECT_EQ(std::ranges::count(pack_ids(config.candidate_packs), "finance"), 0);
  ASSERT_EQ(config.jargon.size(), 47u + 19u);
  EXPECT_EQ(config.jargon.front().term, "KPI");
  EXPECT_EQ(config.jargon[47].term, "EBITDA");
  EXPECT_FALSE(config.jargon[47].renderings.empty());

  settings.auto_term_packs = false;
  settings.term_packs.clear();
  auto plain = session_config_build(app, settings, services);
  ASSERT_TRUE(plain) << plain.error().message;
  EXPECT_TRUE(plain->setup.config.chosen_packs.empty());
  EXPECT_TRUE(plain->setup.config.candidate_packs.empty());
  EXPECT_EQ(plain->setup.config.jargon.size(), 47u);

  settings.profile = "viewing";
  settings.term_packs = {"finance", "ko-slang"};
  auto viewing = session_config_build(app, settings, services);
  ASSERT_TRUE(viewing) << viewing.error().message;
  EXPECT_EQ(pack_ids(viewing->setup.config.chosen_packs), (std::vector<std::string>{"finance", "ko-slang"}));
}

}  // namespace
}  // namespace tavro::app::engine_host
