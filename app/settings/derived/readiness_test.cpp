/*
 * Checks the readiness rules against real files in a temporary folder. The fixture starts from
 * settings that pass setup_done, and each test copies them and spoils one thing at a time, so a
 * changed answer points at that one setting. The model for videos is left out at first; tests that
 * need it call install_viewing_model.
 */
#include "settings/derived/readiness.h"

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "settings/languages/video_language.h"

namespace tavro::app::settings {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Settings whose three model files exist in a temporary models folder, the notice accepted.
class Readiness : public ::testing::Test {
 protected:
  Readiness() {
    // The model for videos is looked up under this folder, so creating or removing
    // kViewingModelFolder in it switches that model on and off.
    ready_.models_dir = models_.path().string();
    // This model is a folder while the next two are plain files; both kinds count as existing.
    ready_.asr_model = models_.folder("parakeet").string();
    ready_.llama_server = models_.file("llama/llama-server").string();
    ready_.translation_model = models_.file("translate.gguf").string();
    // The lowest value that passes the test for more than 3.
    ready_.notice_accepted = 4;
    ready_.adult_confirmed = true;
  }
  void install_viewing_model() const { models_.folder(kViewingModelFolder); }

  base::testing::TempFolder models_;
  Settings ready_ = settings_default();
};

TEST_F(Readiness, TheModelFilesMustBeThereAndTranslationOnesOnlyWhenCaptionsAreTranslated) {
  EXPECT_THAT(missing_model_keys(ready_), IsEmpty());
  EXPECT_THAT(missing_model_keys(settings_default()), ElementsAre("asr_model", "llama_server", "translation_model"));

  Settings settings = ready_;
  // White space alone is not empty as a string, so this exercises the trimming.
  settings.translation_model = "  ";
  settings.llama_server += " ";  // the value itself is tested, untrimmed
  EXPECT_THAT(missing_model_keys(settings), ElementsAre("llama_server", "translation_model"));
  // With captions left untranslated, the two spoiled values above no longer count.
  settings.caption_language = "same";
  EXPECT_THAT(missing_model_keys(settings), IsEmpty());
  EXPECT_TRUE(setup_done(settings));
  settings.profile = "talk";  // a talk always translates
  EXPECT_THAT(missing_model_keys(settings), ElementsAre("llama_server", "translation_model"));
}

TEST_F(Readiness, SetUpNeedsTheNoticeAndTheConsentUnlessRelaxed) {
  struct Case {
    std::uint32_t notice;
    bool adult;
    bool models;
    bool done;
    bool relaxed_ready;
  };
  // The third row has neither notice nor confirmation and is still ready when relaxed. The last
  // has both but no recognition model, which relaxing does not excuse.
  const Case cases[] = {
      {4, true, true, true, true},   {3, true, true, false, true},   {0, false, true, false, true},
      {5, false, true, false, true}, {4, true, false, false, false},
  };
  for (const Case& c : cases) {
    Settings settings = ready_;
    settings.notice_accepted = c.notice;
    settings.adult_confirmed = c.adult;
    // A non-empty path with nothing behind it, so the existence check decides rather than the
    // empty check.
    if (!c.models) settings.asr_model = (models_.path() / "absent").string();
    SCOPED_TRACE("notice " + std::to_string(c.notice) + (c.adult ? " adult" : "") + (c.models ? " models" : ""));
    EXPECT_EQ(setup_done(settings), c.done);
    EXPECT_EQ(ready_to_listen(settings, /*relaxed=*/false), c.done);
    EXPECT_EQ(ready_to_listen(settings, /*relaxed=*/true), c.relaxed_ready);
  }
}

TEST_F(Readiness, ARefusedStartIsExplainedByOneWord) {
  struct Case {
    std::string profile;
    std::string meeting_pair;
    std::string talk_language;
    bool asr_model;
    bool viewing_model;
    std::string_view reason;
  };
  // The first row shows that a missing key wins even when the model for videos is there. In the
  // talk row the Korean source comes from talk_language, although the meeting pair begins with
  // English.
  const Case cases[] = {
      {"meeting", "en-ko", "en", false, true, kModelsMissing},
      {"meeting", "ja-en", "en", true, false, kWhisperMissing},  // Japanese speech needs the model for videos
      {"talk", "en-ko", "ko", true, false, kKoreanMissing},
      {"meeting", "en-ko", "en", true, false, kModelsMissing},  // nothing missing: the generic word
      {"meeting", "ja-en", "en", true, true, kModelsMissing},
  };
  for (const Case& c : cases) {
    Settings settings = ready_;
    settings.profile = c.profile;
    settings.meeting_pair = c.meeting_pair;
    settings.talk_language = c.talk_language;
    if (!c.asr_model) settings.asr_model.clear();
    // All rows share one temporary folder, so a row without the model must delete what an earlier
    // row installed. The second row would otherwise find the folder made by the first and give the
    // generic word.
    if (c.viewing_model) install_viewing_model();
    else std::filesystem::remove_all(models_.path() / kViewingModelFolder);
    EXPECT_EQ(missing_models_reason(settings), c.reason) << c.profile << " " << c.meeting_pair;
  }
}

TEST_F(Readiness, TheRecognizerIsTheModelForVideosForCjkSpeechAndDetectedVideos) {
  EXPECT_EQ(recognizer_path(ready_), std::filesystem::path(ready_.asr_model));
  Settings japanese = ready_;
  japanese.meeting_pair = "ja-en";
  // This has to run before install_viewing_model below, while the folder is still absent.
  EXPECT_EQ(recognizer_path(japanese).error().message,
            "viewing_asr_model not found: " + (models_.path() / kViewingModelFolder).string());
  Settings video = ready_;
  video.profile = "viewing";
  video.viewing_language = "en";
  // A video with a fixed English language keeps to asr_model, so the absent model for videos does
  // not matter.
  EXPECT_EQ(recognizer_path(video), std::filesystem::path(ready_.asr_model));
  install_viewing_model();
  EXPECT_EQ(recognizer_path(japanese), models_.path() / kViewingModelFolder);
  video.viewing_language = "auto";
  video.viewing_heard = "en";  // English, but the language is still being detected
  EXPECT_EQ(recognizer_path(video), models_.path() / kViewingModelFolder);
}

TEST_F(Readiness, TheAssistFeaturesAskForTheKoreanModelOnlyWhenTranslationIsThere) {
  // These settings listen with asr_model, as the test above shows, and still get the Korean word:
  // the code looks only at the files.
  EXPECT_EQ(missing_models_code(ready_), kKoreanMissing);
  install_viewing_model();
  // With every model in place the answer falls back to the generic word, so it does not prove that
  // something is missing.
  EXPECT_EQ(missing_models_code(ready_), kModelsMissing);
  std::filesystem::remove_all(models_.path() / kViewingModelFolder);
  Settings settings = ready_;
  settings.llama_server = " ";
  EXPECT_EQ(missing_models_code(settings), kModelsMissing);
}

}  // namespace
}  // namespace tavro::app::settings
