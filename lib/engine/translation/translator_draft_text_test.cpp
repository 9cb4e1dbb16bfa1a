#include "engine/translation/translator_draft_text.h"

#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

TEST(TranslatorDraftTextTest, OnlyADraftThatSaysLessThanTheShownOneIsHeldBack) {
  struct Case {
    const char* what;
    Masking masking;
    const char* shown;
    const char* draft;
    bool held_back;
  };
  const Case cases[] = {
      {"it grows", {}, "We ship", "We ship on Friday", false},
      {"it loses words", {}, "We ship on Friday", "We ship", true},
      {"it loses a sentence end", {}, "Yes. We ship", "Yes we ship on", true},
      {"only the masked tail differs", {.count = 1, .unit = MaskUnit::Words}, "We ship today", "We ship Friday", false},
      {"a masked character differs", {.count = 1, .unit = MaskUnit::Chars}, "금요일에요", "금요일에", true},
      {"nothing shown yet", {}, "", "We", false},
  };
  for (const Case& c : cases) {
    const TranslatorDraftText shaping(c.masking);
    EXPECT_EQ(shaping.clip_prefix_same(c.draft, c.shown), c.held_back) << c.what;
  }
}

}  // namespace
}  // namespace tavro::engine
