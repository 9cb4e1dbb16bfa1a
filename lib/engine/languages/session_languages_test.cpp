/*
 * Checks which configuration switches give a new watch a vote, a detection mode and a target
 * override, and then how repeated follow calls move one watch between viewing and live listening.
 * The follow test is a sequence: each call starts from the mode and minimum left by the one
 * before, so its steps cannot be reordered.
 */
#include "engine/languages/session_languages.h"

#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

// The pair and the extra language are fixed, so the three switches are all that differs between
// the watches.
SessionConfig config_of(bool detect, bool modes, bool into_source) {
  SessionConfig config;
  config.pack = {.source = "en", .target = "ko"};
  config.extra_languages = {"ja"};
  config.detect_language = detect;
  config.detection_modes = modes;
  config.others_into_source = into_source;
  return config;
}

TEST(LanguageWatchNew, TheWatchFromTheConfiguration) {
  const LanguageWatch off = language_watch_new(config_of(false, true, false));
  EXPECT_FALSE(off.vote);
  EXPECT_EQ(off.mode, kDetectionOff) << "no modes without a vote";
  EXPECT_EQ(off.extras, std::vector<std::string>{"ja"});
  EXPECT_EQ(off.pair, (LanguagePair{"en", "ko"}));
  EXPECT_FALSE(off.target_override);

  const LanguageWatch voting = language_watch_new(config_of(true, false, true));
  ASSERT_TRUE(voting.vote);
  EXPECT_EQ(voting.vote->current, "en");
  EXPECT_EQ(voting.mode, kDetectionOff);
  EXPECT_EQ(voting.target_override, "en");

  EXPECT_EQ(language_watch_new(config_of(true, true, false)).mode, kDetectionAll);
}

TEST(LanguageWatchFollow, TheViewingFlagSwitchesModeAndShortestStretch) {
  LanguageWatch watch = language_watch_new(config_of(true, true, false));
  ASSERT_TRUE(watch.vote);
  // The watch starts in kDetectionAll, so this call changes no mode and the 3.0 checked below is
  // the vote's starting minimum.
  language_watch_follow(watch, true, true);
  EXPECT_EQ(watch.mode, kDetectionAll);
  EXPECT_EQ(watch.vote->minimum_seconds, 3.0f);
  EXPECT_TRUE(watch.two_way);
  language_watch_follow(watch, false, true);
  EXPECT_EQ(watch.mode, kDetectionCandidates);
  EXPECT_EQ(watch.vote->minimum_seconds, 1.0f);
  EXPECT_FALSE(watch.two_way) << "both directions only while viewing";
  // Neither mode sets 2.0, so finding it after another live call proves that nothing was written.
  watch.vote->minimum_seconds = 2.0f;
  language_watch_follow(watch, false, true);
  EXPECT_EQ(watch.vote->minimum_seconds, 2.0f) << "set only when the mode changes";
  language_watch_follow(watch, true, false);
  EXPECT_EQ(watch.vote->minimum_seconds, 3.0f);
  EXPECT_FALSE(watch.two_way) << "no reverse pack";

  LanguageWatch off = language_watch_new(config_of(true, false, false));
  // This watch has a vote but its mode is off, so the live call must not lower the minimum to 1.0.
  language_watch_follow(off, false, true);
  EXPECT_EQ(off.mode, kDetectionOff) << "a watch with detection off stays off";
  EXPECT_EQ(off.vote->minimum_seconds, 3.0f);
  LanguageWatch no_vote = language_watch_new(config_of(false, false, false));
  language_watch_follow(no_vote, true, true);
  EXPECT_FALSE(no_vote.two_way);
}

}  // namespace
}  // namespace tavro::engine
