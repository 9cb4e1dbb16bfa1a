#include "settings/languages/video_language.h"

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "settings/languages/languages.h"

namespace tavro::app::settings {
namespace {

using nlohmann::json;

// A video's settings in a models folder that has the recognition model for videos, or has not.
class VideoLanguage : public ::testing::Test {
 protected:
  Settings video(std::string language, bool model_installed, std::string heard = "", bool corrected = false) const {
    Settings settings = settings_default();
    settings.profile = "viewing";
    settings.models_dir = models_.path().string();
    settings.viewing_language = std::move(language);
    settings.viewing_heard = std::move(heard);
    settings.viewing_corrected = corrected;
    if (model_installed) models_.folder(kViewingModelFolder);
    else std::filesystem::remove_all(models_.path() / kViewingModelFolder);
    return settings;
  }

  base::testing::TempFolder models_;
};

TEST_F(VideoLanguage, TheModelForVideosIsFoundThroughTwoSettingsOnly) {
  Settings settings = settings_default();
  EXPECT_EQ(viewing_asr_model_path(settings).error().message, "viewing_asr_model not found");
  settings.models_dir = "   ";
  EXPECT_EQ(viewing_asr_model_path(settings).error().message, "viewing_asr_model not found");

  settings.models_dir = " " + models_.path().string() + " ";
  const std::filesystem::path in_models = models_.path() / kViewingModelFolder;
  EXPECT_EQ(viewing_asr_model_path(settings).error(),
            (Error{ErrorKind::NotFound, "viewing_asr_model not found: " + in_models.string()}));
  models_.folder(kViewingModelFolder);
  EXPECT_EQ(viewing_asr_model_path(settings), in_models);

  // A path of its own wins over the models folder, and must exist too.
  settings.viewing_asr_model = "\t" + (models_.path() / "mine").string();
  EXPECT_EQ(viewing_asr_model_path(settings).error().message,
            "viewing_asr_model not found: " + (models_.path() / "mine").string());
  models_.file("mine");
  EXPECT_EQ(viewing_asr_model_path(settings), models_.path() / "mine");
}

TEST_F(VideoLanguage, TheLanguageIsSetHeardOrTakenFromTheModel) {
  struct Case {
    std::string language;
    std::string heard;
    bool model;
    std::string_view code;
    std::string_view how;
  };
  const Case cases[] = {
      {"ja", "", false, "ja", "pinned"},
      {"ko", "en", false, "ko", "pinned"},
      {"auto", "", true, "ko", "assumed"},
      {"auto", "", false, "en", "assumed"},
      {"auto", "ja", false, "ja", "detected"},
      {"auto", "fr", true, "ko", "detected"},  // a two-letter code outside the five
      {"auto", "eng", false, "en", "detected"},
      {"fr", "", true, "ko", "assumed"},
      {"", "ja", false, "en", "detected"},  // only "auto" takes what was heard
  };
  for (const Case& c : cases) {
    const Settings settings = video(c.language, c.model, c.heard);
    SCOPED_TRACE(c.language + " heard=" + c.heard + (c.model ? " with model" : " without model"));
    EXPECT_EQ(viewing_language_code(settings), c.code);
    const std::string other = c.code == "en" ? "ko" : "en";
    EXPECT_EQ(language_basis(settings), (json{{"language", c.code}, {"how", c.how}, {"other", other}}));
  }
  EXPECT_EQ(language_basis(video("auto", false, "ja", /*corrected=*/true))->at("how"), "corrected");
  Settings meeting = video("ja", false);
  meeting.profile = "meeting";
  EXPECT_FALSE(language_basis(meeting));
}

TEST_F(VideoLanguage, APackCaptionsEachVideoLanguage) {
  struct Case {
    std::string language;
    std::string captions;
    std::string meeting_pair;
    std::string_view pack;
  };
  const Case cases[] = {
      {"ko", "zh", "en-ko", "ko-zh"}, {"ko", "ja", "en-ko", "ko-ja"}, {"ko", "es", "en-ko", "ko-es"},
      {"ko", "en", "en-ko", "ko-en"}, {"ko", "fr", "en-ko", "ko-en"}, {"ja", "zh", "en-ko", "ja-en"},
      {"zh", "en", "en-ko", "zh-en"}, {"es", "en", "en-ko", "es-en"}, {"en", "en", "en-es", "en-es"},
      {"en", "en", "zh-en", "en-ko"},
  };
  for (const Case& c : cases) {
    Settings settings = video(c.language, false);
    settings.viewing_captions = c.captions;
    settings.meeting_pair = c.meeting_pair;
    settings.caption_language = "same";  // a video's pack does not depend on it
    EXPECT_EQ(effective_languages(settings).id, c.pack) << c.language << " captions=" << c.captions;
  }
}

TEST_F(VideoLanguage, AutoDetectionNeedsTheModelAndAgreesWithItsOwnPack) {
  EXPECT_FALSE(viewing_auto_detect(video("auto", false)));
  EXPECT_FALSE(viewing_auto_detect(video("ko", true)));
  EXPECT_TRUE(viewing_auto_detect(video("auto", true)));

  EXPECT_TRUE(viewing_pack_agrees(video("auto", true)));        // ko-en is the pack for Korean
  EXPECT_TRUE(viewing_pack_agrees(video("auto", true, "ja")));  // ja-en for Japanese
  Settings english = video("auto", true, "en");
  english.meeting_pair = "en-ja";
  EXPECT_TRUE(viewing_pack_agrees(english));             // en-ja for English with that pair
  EXPECT_FALSE(viewing_pack_agrees(video("ko", true)));  // not detected
}

TEST_F(VideoLanguage, ACorrectionFlipsBetweenEnglishAndKorean) {
  EXPECT_EQ(viewing_flip_patch(video("ja", false)), (json{{"viewing_language", "en"}}));
  EXPECT_EQ(viewing_flip_patch(video("en", false)), (json{{"viewing_language", "ko"}}));
  EXPECT_EQ(viewing_flip_patch(video("auto", false, "en")),
            (json{{"viewing_heard", "ko"}, {"viewing_corrected", true}}));
  EXPECT_EQ(viewing_flip_patch(video("auto", true)), (json{{"viewing_heard", "en"}, {"viewing_corrected", true}}));
  Settings talk = video("ja", false);
  talk.profile = "talk";
  EXPECT_FALSE(viewing_flip_patch(talk));
}

TEST_F(VideoLanguage, AHeardLanguageIsRecordedUntilTheUserCorrectsIt) {
  EXPECT_EQ(heard_language_patch(video("auto", false), "ja"), (json{{"viewing_heard", "ja"}}));
  EXPECT_FALSE(heard_language_patch(video("auto", false), "en"));  // already the language in effect
  EXPECT_FALSE(heard_language_patch(video("auto", false, "ja"), "ja"));
  EXPECT_EQ(heard_language_patch(video("auto", false, "ja"), "en"), (json{{"viewing_heard", "en"}}));
  for (std::string_view code : {"ko", "en", "ja", "zh", "es"}) {
    EXPECT_FALSE(heard_language_patch(video("auto", false, "ja", /*corrected=*/true), code)) << code;
  }
  EXPECT_FALSE(heard_language_patch(video("ko", false), "ja"));  // set by the user
  EXPECT_FALSE(heard_language_patch(video("auto", false), "fr"));
  EXPECT_FALSE(heard_language_patch(video("auto", false), "JA"));
}

TEST_F(VideoLanguage, AVideoWithNothingToGoOnIsAssumedEnglish) {
  EXPECT_TRUE(assumed_english(video("auto", false)));
  EXPECT_FALSE(assumed_english(video("auto", true)));
  EXPECT_FALSE(assumed_english(video("auto", false, "ja")));
  EXPECT_FALSE(assumed_english(video("en", false)));
}

}  // namespace
}  // namespace tavro::app::settings
