#include "settings/derived/features.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace tavro::app::settings {
namespace {

TEST(FeatureSwitches, ADubNeedsAVideoWithTranslatedCaptionsAndNoRecording) {
  struct Case {
    std::string profile;
    bool dub;
    std::string recording;
    std::string caption_language;
    bool wanted;
  };
  const Case cases[] = {
      {"viewing", true, "", "translated", true},           {"viewing", false, "", "translated", false},
      {"viewing", true, "/demo.wav", "translated", false}, {"viewing", true, "", "same", false},
      {"meeting", true, "", "translated", false},
  };
  for (const Case& c : cases) {
    Settings settings = settings_default();
    settings.profile = c.profile;
    settings.viewing_dub = c.dub;
    settings.recording = c.recording;
    settings.caption_language = c.caption_language;
    EXPECT_EQ(dub_wanted(settings), c.wanted) << c.profile << " " << c.recording << " " << c.caption_language;
  }
}

TEST(FeatureSwitches, BoostNeedsConsentAndIsNeverForAVideo) {
  struct Case {
    std::string profile;
    bool boost;
    std::uint32_t consent;
    bool wanted;
  };
  const Case cases[] = {
      {"meeting", true, 1, true},   {"talk", true, 2, true},     {"meeting", true, 0, false},
      {"meeting", false, 1, false}, {"viewing", true, 1, false},
  };
  for (const Case& c : cases) {
    Settings settings = settings_default();
    settings.profile = c.profile;
    settings.boost_recognition = c.boost;
    settings.boost_recognition_consent = c.consent;
    EXPECT_EQ(boost_wanted(settings), c.wanted) << c.profile << " " << c.boost << " " << c.consent;
  }
}

TEST(FeatureSwitches, ScreenTermsAndSlidesAreMeetingFeatures) {
  Settings settings = settings_default();
  settings.screen_terms = true;
  settings.slide_translation = true;
  EXPECT_EQ(context_features(settings), (ContextFeatures{.screen_terms = true, .slide_translation = true}));
  settings.caption_language = "same";
  EXPECT_EQ(context_features(settings), (ContextFeatures{.screen_terms = true, .slide_translation = false}));
  settings.profile = "talk";  // a talk translates
  EXPECT_EQ(context_features(settings), (ContextFeatures{.screen_terms = true, .slide_translation = true}));
  settings.profile = "viewing";
  EXPECT_EQ(context_features(settings), ContextFeatures{});
  settings.profile = "meeting";
  settings.screen_terms = false;
  settings.slide_translation = false;
  EXPECT_EQ(context_features(settings), ContextFeatures{});
}

}  // namespace
}  // namespace tavro::app::settings
