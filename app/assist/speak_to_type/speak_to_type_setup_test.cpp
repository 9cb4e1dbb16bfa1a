// Speak to type's configuration: the pack by an exact two-letter match, the tone, and the builder's error.
#include "assist/speak_to_type/speak_to_type_setup.h"

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "core/program_settings/settings_services.h"
#include "core/testing/test_app.h"
#include "settings/languages/video_language.h"

namespace tavro::app::assist {
namespace {

TEST(SpeakToTypePack, OnlyTheFourExactCodesChooseTheirPackAndEverythingElseTypesEnglish) {
  const struct {
    const char* language;
    const char* target;
  } cases[] = {{"en", "en"}, {"ja", "ja"},    {"zh", "zh"},  {"es", "es"}, {"JA", "en"},
               {"ko", "en"}, {"en-US", "en"}, {"ja ", "en"}, {"", "en"},   {"e", "en"}};
  for (const auto& c : cases) {
    EXPECT_EQ(speak_to_type_pack(c.language), (engine::LanguagePair{.source = "ko", .target = c.target}))
        << '"' << c.language << '"';
  }
}

class SpeakToTypeSetup : public ::testing::Test {
 protected:
  SpeakToTypeSetup() {
    settings.models_dir = models.path().string();
    settings.llama_server = models.write("llama-server", "").string();
    settings.translation_model = models.write("translate.gguf", "").string();
    std::filesystem::create_directories(models.path() / settings::kViewingModelFolder);
    app = &t.make_with(settings);
  }

  Result<engine::SessionConfig> setup(const settings::Settings& s) {
    return speak_to_type_translation_setup(s, core::program_settings_services(*app));
  }

  base::testing::TempFolder models;
  settings::Settings settings = settings::settings_default();
  core::testing::TestApp t;
  core::App* app = nullptr;
};

TEST_F(SpeakToTypeSetup, TheOwnSpeechConfigurationTakesTheTypingLanguageAndTone) {
  settings.speak_to_type_language = "ja";
  settings.speak_to_type_tone = "casual";
  Result<engine::SessionConfig> casual = setup(settings);
  ASSERT_TRUE(casual) << casual.error().message;
  EXPECT_EQ(casual->pack, (engine::LanguagePair{.source = "ko", .target = "ja"}));
  EXPECT_FALSE(casual->polite);
  EXPECT_EQ(casual->translation.model_path, settings.translation_model);

  settings.speak_to_type_language = "fr";
  for (const char* tone : {"polite", "", "formal"}) {
    settings.speak_to_type_tone = tone;
    Result<engine::SessionConfig> polite = setup(settings);
    ASSERT_TRUE(polite) << polite.error().message;
    EXPECT_TRUE(polite->polite) << tone;
    EXPECT_EQ(polite->pack, (engine::LanguagePair{.source = "ko", .target = "en"})) << "an unknown language";
  }
}

TEST_F(SpeakToTypeSetup, AMissingModelAnswersTheBuildersErrorUnchanged) {
  settings.translation_model = "";
  Result<engine::SessionConfig> missing = setup(settings);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "translation_model not found");
}

}  // namespace
}  // namespace tavro::app::assist
