#include "settings/languages/languages.h"

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::app::settings {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A record for one situation; the other language keys keep their defaults.
struct Situation {
  std::string profile = "meeting";
  std::string caption_language = "translated";
  std::string meeting_pair = "en-ko";
  std::string meeting_pinned;
  std::string talk_language = "en";
  std::string meeting_language = "en";
};

Settings settings_for(const Situation& s) {
  Settings settings = settings_default();
  settings.profile = s.profile;
  settings.caption_language = s.caption_language;
  settings.meeting_pair = s.meeting_pair;
  settings.meeting_pinned = s.meeting_pinned;
  settings.talk_language = s.talk_language;
  settings.meeting_language = s.meeting_language;
  return settings;
}

std::string describe(const Situation& s) {
  return s.profile + "/" + s.caption_language + " pair=" + s.meeting_pair + " pin=" + s.meeting_pinned +
         " talk=" + s.talk_language + " meeting=" + s.meeting_language;
}

TEST(EffectiveLanguages, ThePairInEffectFollowsTheProfileAndTheCaptionLanguage) {
  const std::pair<Situation, std::string_view> cases[] = {
      // A meeting with translated captions: any of the seven meeting pairs, else en-ko.
      {{.meeting_pair = "ja-en"}, "ja-en"},
      {{.meeting_pair = "es-en"}, "es-en"},
      {{.meeting_pair = "ko-en"}, "en-ko"},  // a pack, but no meeting pair
      {{.meeting_pair = ""}, "en-ko"},
      {{.meeting_pair = "EN-JA"}, "en-ko"},
      {{.profile = "anything", .meeting_pair = "en-zh"}, "en-zh"},  // an unknown profile is a meeting
      // The other side pinned to a language, into the pair's target.
      {{.meeting_pinned = "ja"}, "ja-ko"},
      {{.meeting_pair = "en-ja", .meeting_pinned = "ko"}, "ko-ja"},
      {{.meeting_pinned = "fr"}, "en-ko"},
      {{.meeting_pinned = "ko"}, "en-ko"},  // no pack from Korean into Korean
      {{.caption_language = "same", .meeting_pinned = "ja"}, "en-ko"},
      // A meeting in the spoken language.
      {{.caption_language = "same", .meeting_language = "ko"}, "ko-en"},
      {{.caption_language = "same", .meeting_pair = "ja-en", .meeting_language = "en"}, "en-ko"},
      {{.caption_language = "same", .meeting_pair = "en-es", .meeting_language = "en"}, "en-es"},
      // A talk translates whatever the caption language says.
      {{.profile = "talk", .meeting_pair = "ja-en"}, "en-ko"},
      {{.profile = "talk", .meeting_pair = "en-ja"}, "en-ja"},
      {{.profile = "talk", .meeting_pair = "en-ja", .talk_language = "ko"}, "ko-en"},
      {{.profile = "talk", .caption_language = "same", .meeting_pair = "en-zh"}, "en-zh"},
      {{.profile = "talk", .meeting_pinned = "ja"}, "en-ko"},
  };
  for (const auto& [situation, expected] : cases) {
    EXPECT_EQ(effective_languages(settings_for(situation)).id, expected) << describe(situation);
  }
}

TEST(EffectiveLanguages, OnlyATalkTranslatesCaptionsInTheSpokenLanguage) {
  const std::pair<Situation, bool> cases[] = {
      {{}, true},
      {{.caption_language = "same"}, false},
      {{.profile = "viewing", .caption_language = "same"}, false},
      {{.profile = "talk", .caption_language = "same"}, true},
      {{.caption_language = "Same"}, true},
  };
  for (const auto& [situation, expected] : cases) {
    EXPECT_EQ(captions_translated(settings_for(situation)), expected) << describe(situation);
  }
}

TEST(OtherSideLanguage, PinChoicesStartWithTheLanguageInEffect) {
  EXPECT_THAT(pin_choices(settings_for({})), ElementsAre("en", "ja", "zh", "es"));
  EXPECT_THAT(pin_choices(settings_for({.meeting_pinned = "ja"})), ElementsAre("ja", "en", "zh", "es"));
  EXPECT_THAT(pin_choices(settings_for({.meeting_pair = "en-ja"})), ElementsAre("en", "ko"));
  EXPECT_THAT(pin_choices(settings_for({.meeting_pair = "ja-en"})), ElementsAre("ja", "ko", "zh", "es"));
  EXPECT_THAT(pin_choices(settings_for({.profile = "talk"})), IsEmpty());
  EXPECT_THAT(pin_choices(settings_for({.profile = "viewing"})), IsEmpty());
  EXPECT_THAT(pin_choices(settings_for({.caption_language = "same"})), IsEmpty());
}

TEST(OtherSideLanguage, OnlyAnOfferedChoiceMakesAPinPatch) {
  EXPECT_EQ(pin_patch(settings_for({}), "ja"), (nlohmann::json{{"meeting_pinned", "ja"}}));
  EXPECT_EQ(pin_patch(settings_for({}), "en"), (nlohmann::json{{"meeting_pinned", "en"}}));
  for (std::string_view refused : {"fr", "JA", "ja-JP", "", "ko"}) {
    EXPECT_FALSE(pin_patch(settings_for({}), refused)) << refused;
  }
  EXPECT_FALSE(pin_patch(settings_for({.profile = "talk"}), "ja"));
}

TEST(OtherSideLanguage, DetectionIsLeftOnUnlessTheLanguageIsKnown) {
  struct Case {
    Situation situation;
    std::string other_language;
    bool detects;
  };
  const Case cases[] = {
      {{}, "auto", true},
      {{}, "en", false},                          // the pair's own source
      {{.meeting_pinned = "ja"}, "auto", false},  // pinned
      {{.meeting_pinned = "fr"}, "auto", true},   // a pin without a pack pins nothing
      {{}, "ja", true},
      {{.profile = "talk"}, "en", true},
      {{.profile = "viewing"}, "en", true},
  };
  for (const Case& c : cases) {
    Settings settings = settings_for(c.situation);
    settings.other_language = c.other_language;
    EXPECT_EQ(detect_other_language(settings), c.detects) << describe(c.situation) << " other=" << c.other_language;
  }
}

TEST(UnderstoodLanguages, TagsBecomeSupportedCodesOnceEach) {
  Settings settings = settings_default();
  settings.understood_languages = {"en", "en-US", "xx"};
  EXPECT_THAT(understood_codes(settings), ElementsAre("en"));
  settings.understood_languages = {"ko-KR", "EN", "fil", "ja_JP", "ko", ""};
  EXPECT_THAT(understood_codes(settings), ElementsAre("ko", "en", "ja"));
  settings.profile = "viewing";
  EXPECT_THAT(understood_codes(settings), IsEmpty());
}

TEST(SameLanguageNotes, OnlyForAMeetingInTheSpokenLanguage) {
  const std::pair<Situation, bool> cases[] = {
      {{.caption_language = "same"}, true},
      {{}, false},
      {{.profile = "talk", .caption_language = "same"}, false},
      {{.profile = "viewing", .caption_language = "same"}, false},
  };
  for (const auto& [situation, expected] : cases) {
    Settings settings = settings_for(situation);
    settings.same_language_notes = true;
    EXPECT_EQ(same_language_notes_on(settings), expected) << describe(situation);
    settings.same_language_notes = false;
    EXPECT_FALSE(same_language_notes_on(settings));
  }
}

}  // namespace
}  // namespace tavro::app::settings
