/*
 * Checks the choice of sound source and application for combinations of profile and source.
 */
#include "settings/derived/sound_input.h"

#include <string>

#include <gtest/gtest.h>

namespace tavro::app::settings {
namespace {

TEST(SoundInput, OneApplicationIsHeardInPlaceOfThePcsSound) {
  struct Case {
    std::string profile;
    std::string source;
    bool pc_sound;
    std::optional<std::string> app;
  };
  // The microphone rows for a meeting and a talk expect no application although both names are set
  // below.
  const Case cases[] = {
      {"meeting", "system", true, "zoom"},  {"meeting", "mic", false, std::nullopt},
      {"talk", "mic", false, std::nullopt}, {"viewing", "system", true, "vlc"},
      {"viewing", "mic", true, "vlc"},  // a video always listens to the PC
  };
  for (const Case& c : cases) {
    Settings settings = settings_default();
    settings.profile = c.profile;
    settings.source = c.source;
    // Both names are set in each row, so the result shows which one the profile picks; the spaces
    // check the trimming.
    settings.meeting_app = " zoom ";
    settings.viewing_app = "vlc";
    EXPECT_EQ(pc_sound(settings), c.pc_sound) << c.profile << " " << c.source;
    EXPECT_EQ(capture_app(settings), c.app) << c.profile << " " << c.source;
  }
  Settings blank = settings_default();
  blank.meeting_app = " \t";
  EXPECT_FALSE(capture_app(blank));
}

}  // namespace
}  // namespace tavro::app::settings
