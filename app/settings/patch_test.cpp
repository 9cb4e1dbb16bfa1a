#include "settings/patch.h"

#include <limits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::app::settings {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

PatchedSettings apply(const Settings& current, const char* patch) {
  auto patched = settings_patch(current, json::parse(patch));
  EXPECT_TRUE(patched.has_value()) << patch << ": " << patched.error().message;
  return patched.value_or(PatchedSettings{current, {}});
}

TEST(SettingsPatch, ListsOnlyWhatReallyChanged) {
  Settings current = settings_default();
  current.quick_phrases = {"a"};
  current.other = {{"n", 9007199254740993u}};
  struct Case {
    const char* patch;
    std::vector<std::string> changed;
  };
  const Case cases[] = {
      {R"({})", {}},
      {R"({"theme": "system", "caption_size": 30, "term_packs": ["business", "idioms", "ko-slang"]})", {}},
      {R"({"whisper_rate": 1.2, "window_opacity": 1.0})", {}},
      {R"({"whisper_rate": 1.2, "window_opacity": 1})", {"window_opacity"}},  // an integer is not 1.0
      {R"({"whisper_rate": 1.5, "theme": "dark"})", {"theme", "whisper_rate"}},
      {R"({"caption_window": null, "shortcuts": {}})", {}},
      {R"({"quick_phrases": [" a  "]})", {"quick_phrases"}},  // compared before the tidying
      {R"({"translation": "cloud"})", {"translation"}},       // listed, though turned back to "device"
      {R"({"translation": "cloud", "cloud_consent": 1})", {"cloud_consent", "translation"}},
      {R"({"boost_recognition": true})", {"boost_recognition"}},  // listed, though switched off again
      {R"({"n": 9007199254740993})", {}},
      {R"({"n": 9007199254740992})", {"n"}},    // integers compare exactly, not through a double
      {R"({"n": 9007199254740993.0})", {"n"}},  // a floating-point value never equals an integer
      {R"({"zz_note": "kept"})", {"zz_note"}},
      {R"({"participants": 18446744073709551615})", {"participants"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(apply(current, c.patch).changed_keys, c.changed) << c.patch;
  }
}

TEST(SettingsPatch, AWholeNumberForANumberKeyIsAChangeThatKeepsTheRecordsForm) {
  Settings current = settings_default();
  current.whisper_rate = 1.0;
  const auto patched = apply(current, R"({"whisper_rate": 1})");
  EXPECT_THAT(patched.changed_keys, ElementsAre("whisper_rate"));
  EXPECT_EQ(patched.settings, current);
  EXPECT_THAT(settings_to_text(patched.settings), HasSubstr(R"("whisper_rate":1.0,)"));
}

TEST(SettingsPatch, ChangingTheSituationClearsItsPickedLanguages) {
  Settings current = settings_default();
  current.viewing_heard = "ko";
  current.viewing_corrected = true;
  current.meeting_pinned = "es";

  const auto viewing = apply(current, R"({"profile": "viewing"})");
  EXPECT_THAT(viewing.changed_keys, ElementsAre("profile"));
  EXPECT_EQ(viewing.settings.viewing_heard, "");
  EXPECT_FALSE(viewing.settings.viewing_corrected);
  EXPECT_EQ(viewing.settings.meeting_pinned, "");

  const auto pinned = apply(current, R"({"profile": "viewing", "meeting_pinned": "ja"})");
  EXPECT_THAT(pinned.changed_keys, ElementsAre("meeting_pinned", "profile"));
  EXPECT_EQ(pinned.settings.meeting_pinned, "ja");
  EXPECT_EQ(pinned.settings.viewing_heard, "");

  const auto heard = apply(current, R"({"profile": "talk", "viewing_heard": "en"})");
  EXPECT_EQ(heard.settings.viewing_heard, "en");
  EXPECT_TRUE(heard.settings.viewing_corrected);  // only cleared together with viewing_heard

  const auto captions = apply(current, R"({"caption_language": "same"})");
  EXPECT_EQ(captions.settings.meeting_pinned, "");
  EXPECT_EQ(captions.settings.viewing_heard, "ko");

  const auto video = apply(current, R"({"viewing_language": "ko"})");
  EXPECT_EQ(video.settings.viewing_heard, "");
  EXPECT_EQ(video.settings.meeting_pinned, "es");

  const auto unchanged = apply(current, R"({"profile": "meeting", "meeting_pair": "en-ko"})");
  EXPECT_THAT(unchanged.changed_keys, IsEmpty());
  EXPECT_EQ(unchanged.settings, current);
}

TEST(SettingsPatch, RepairsFollowThePatch) {
  const Settings current = settings_default();
  const auto english = apply(current, R"({"show_english": true})");
  EXPECT_THAT(english.changed_keys, IsEmpty());
  EXPECT_TRUE(english.settings.show_english_chosen);

  const auto cloud = apply(current, R"({"translation": "cloud"})");
  EXPECT_THAT(cloud.changed_keys, ElementsAre("translation"));
  EXPECT_EQ(cloud.settings.translation, "device");
  EXPECT_EQ(apply(current, R"({"translation": "cloud", "cloud_consent": 1})").settings.translation, "cloud");

  const auto boost = apply(current, R"({"boost_recognition": true})");
  EXPECT_FALSE(boost.settings.boost_recognition);
  const auto consented = apply(current, R"({"boost_recognition": true, "boost_recognition_consent": 1})");
  EXPECT_TRUE(consented.settings.boost_recognition);

  const auto phrases = apply(current, R"({"quick_phrases": ["a", "b", "c", "d", "e", "f", "g"]})");
  EXPECT_THAT(phrases.changed_keys, ElementsAre("quick_phrases"));
  EXPECT_EQ(phrases.settings.quick_phrases, (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
}

TEST(SettingsPatch, NumbersAreKeptInTheirRanges) {
  Settings current = settings_default();
  current.caption_size = 44;
  struct Case {
    const char* patch;
    std::uint32_t caption_size;
    double window_opacity;
    std::vector<std::string> changed;
  };
  const Case cases[] = {
      {R"({"caption_size": 44})", 44, 1.0, {}},
      {R"({"caption_size": 400})", 44, 1.0, {"caption_size"}},  // a new value, kept back at the end
      {R"({"caption_size": 3})", 20, 1.0, {"caption_size"}},
      {R"({"caption_size": 32, "window_opacity": 0})", 32, 0.3, {"caption_size", "window_opacity"}},
      {R"({"window_opacity": 1.5})", 44, 1.0, {"window_opacity"}},
  };
  for (const Case& c : cases) {
    const auto patched = apply(current, c.patch);
    EXPECT_EQ(patched.settings.caption_size, c.caption_size) << c.patch;
    EXPECT_EQ(patched.settings.window_opacity, c.window_opacity) << c.patch;
    EXPECT_EQ(patched.changed_keys, c.changed) << c.patch;
  }
}

TEST(SettingsPatch, MembersReplaceWholeValuesAndUnknownOnesAreKept) {
  Settings current = settings_default();
  current.shortcuts = {{"b", "y"}};
  current.caption_window = Geometry{1, 2, 3, 4};
  const auto patched = apply(current, R"({"shortcuts": {"a": "x"}, "caption_window": null, "zz_note": "hi"})");
  EXPECT_THAT(patched.changed_keys, ElementsAre("caption_window", "shortcuts", "zz_note"));
  EXPECT_EQ(patched.settings.shortcuts, (StringMap{{"a", "x"}}));
  EXPECT_EQ(patched.settings.caption_window, std::nullopt);
  EXPECT_THAT(settings_to_text(patched.settings), HasSubstr(R"("speed_readings":[],"zz_note":"hi"})"));
}

TEST(SettingsPatch, ABadMemberRefusesTheWholePatch) {
  const Settings current = settings_default();
  const std::pair<json, std::string> cases[] = {
      {json::parse(R"({"theme": "dark", "smart_turn": "yes"})"), R"(invalid type: string "yes", expected a boolean)"},
      {json::parse(R"({"models_dir": null})"), "invalid type: null, expected a string"},
      {json::parse(R"({"top_height": 12.5})"), "invalid type: floating point `12.5`, expected u32"},
      {json{{"theme", "dark"}, {"whisper_rate", std::numeric_limits<double>::infinity()}},
       "invalid value: floating point `inf`, expected a finite number"},
      {json{{"theme", "dark"}, {"zz", json::array({std::numeric_limits<double>::quiet_NaN()})}},
       "invalid value: floating point `NaN`, expected a finite number"},
      {json::parse(R"(["theme"])"), "invalid type: sequence, expected a map"},
  };
  for (const auto& [patch, error] : cases) {
    const auto got = settings_patch(current, patch);
    ASSERT_FALSE(got.has_value()) << patch.dump();
    EXPECT_EQ(got.error(), (Error{ErrorKind::InvalidInput, error}));
  }
}

}  // namespace
}  // namespace tavro::app::settings
