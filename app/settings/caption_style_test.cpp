/*
 * Checks caption_style on one settings object in three steps: the defaults, known words, then near
 * misses.
 */
#include "settings/caption_style.h"

#include <gtest/gtest.h>

namespace tavro::app::settings {
namespace {

TEST(CaptionStyle, KnownWordsStayAndAnythingElseFallsBack) {
  Settings settings = settings_default();
  EXPECT_EQ(caption_style(settings),
            (CaptionStyle{.font = "default", .spacing = "normal", .contrast = "auto", .theme = "system"}));
  // No word here is the first of its list, so a fallback cannot pass for a match.
  settings.caption_font = "dyslexic";
  settings.caption_spacing = "wider";
  settings.caption_contrast = "yellow";
  settings.theme = "light";
  EXPECT_EQ(caption_style(settings),
            (CaptionStyle{.font = "dyslexic", .spacing = "wider", .contrast = "yellow", .theme = "light"}));
  // Wrong case, unknown word, empty text, trailing space: matching neither folds nor trims.
  settings.caption_font = "Rounded";
  settings.caption_spacing = "narrow";
  settings.caption_contrast = "";
  settings.theme = "dark ";
  EXPECT_EQ(caption_style(settings),
            (CaptionStyle{.font = "default", .spacing = "normal", .contrast = "auto", .theme = "system"}));
}

}  // namespace
}  // namespace tavro::app::settings
