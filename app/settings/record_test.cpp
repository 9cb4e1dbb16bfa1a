#include "settings/record.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <variant>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "settings/internal/fields.h"
#include "test_paths.h"

namespace tavro::app::settings {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

std::string record_golden_file() {
  std::ifstream in(std::string(TAVRO_SETTINGS_TESTDATA) + "/config.json", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

Result<Settings> read(const char* text) { return settings_from_value(json::parse(text)); }

TEST(SettingsRecord, DefaultsWriteTheGoldenFileByteForByte) {
  const std::string golden = record_golden_file();
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(settings_to_file_text(settings_default()), golden);

  // The golden file lists the keys in stored order, the same as settings_keys.
  const auto ordered = nlohmann::ordered_json::parse(golden);
  std::vector<std::string_view> keys;
  for (const auto& item : ordered.items()) keys.push_back(item.key());
  ASSERT_EQ(settings_keys().size(), 137u);
  EXPECT_TRUE(std::equal(keys.begin(), keys.end(), settings_keys().begin(), settings_keys().end()));

  auto back = settings_from_value(json::parse(golden));
  ASSERT_TRUE(back.has_value()) << back.error().message;
  EXPECT_EQ(*back, settings_default());
}

TEST(SettingsRecord, EveryKeyHasItsOwnField) {
  // Changing one field changes exactly its own key: no two keys share a member, none is missing.
  const json defaults = settings_to_json(settings_default());
  for (const internal::Field& field : internal::settings_fields()) {
    Settings s = settings_default();
    std::visit(
        [&](auto member) {
          using T = std::remove_reference_t<decltype(s.*member)>;
          if constexpr (std::is_same_v<T, bool>) s.*member = !(s.*member);
          else if constexpr (std::is_same_v<T, std::string>) s.*member = "changed";
          else if constexpr (std::is_same_v<T, std::uint32_t> || std::is_same_v<T, std::uint64_t>) s.*member += 7;
          else if constexpr (std::is_same_v<T, double>) s.*member += 0.5;
          else if constexpr (std::is_same_v<T, std::vector<std::string>>) s.*member = {"x"};
          else if constexpr (std::is_same_v<T, StringMap>) s.*member = {{"k", "v"}};
          else if constexpr (std::is_same_v<T, GeometryMap>) s.*member = {{"k", Geometry{1, 2, 3, 4}}};
          else if constexpr (std::is_same_v<T, std::optional<Geometry>>) s.*member = Geometry{1, 2, 3, 4};
          else if constexpr (std::is_same_v<T, std::optional<VoiceConsent>>) s.*member = VoiceConsent{1, "now"};
          else s.*member = true;
        },
        field.member);
    const json changed = settings_to_json(s);
    for (const auto& [key, value] : defaults.items()) {
      EXPECT_EQ(changed.at(key) != value, key == field.key) << "changing " << field.key << " touched " << key;
    }
  }
}

TEST(SettingsRecord, RangesBelongToNumbersAndHoldTheirDefaults) {
  const Settings defaults = settings_default();
  Settings clamped = defaults;
  settings_clamp(clamped);
  EXPECT_EQ(clamped, defaults);
  for (const internal::Field& field : internal::settings_fields()) {
    if (!field.range) continue;
    EXPECT_LT(field.range->min, field.range->max) << field.key;
    const bool number = std::holds_alternative<std::uint32_t Settings::*>(field.member) ||
                        std::holds_alternative<std::uint64_t Settings::*>(field.member) ||
                        std::holds_alternative<double Settings::*>(field.member);
    EXPECT_TRUE(number) << field.key;
  }
}

struct ReadCase {
  const char* text;
  const char* error;  // nullptr: reads
};

TEST(SettingsRecord, ReadsByTheTypeOfEachKeyWithoutLeniency) {
  const ReadCase cases[] = {
      {R"({})", nullptr},
      {R"({"smart_turn": "yes"})", R"(invalid type: string "yes", expected a boolean)"},
      {R"({"smart_turn": 1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"smart_turn": null})", "invalid type: null, expected a boolean"},
      {R"({"models_dir": null})", "invalid type: null, expected a string"},
      {R"({"top_height": 176.0})", "invalid type: floating point `176.0`, expected u32"},
      {R"({"top_height": 1e1})", "invalid type: floating point `10.0`, expected u32"},
      {R"({"top_height": -1})", "invalid value: integer `-1`, expected u32"},
      {R"({"top_height": 4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"top_height": 4294967295})", nullptr},
      {R"({"participants": 18446744073709551615})", nullptr},
      {R"({"participants": 18446744073709551616})",
       "invalid type: floating point `1.8446744073709552e+19`, expected u64"},
      {R"({"whisper_rate": 2})", nullptr},
      {R"({"whisper_rate": "2"})", R"(invalid type: string "2", expected f64)"},
      {R"({"caption_window": null, "voice_consent": null, "prepare_at_open": null})", nullptr},
      {R"({"prepare_at_open": "no"})", R"(invalid type: string "no", expected a boolean)"},
      {R"({"caption_window": {"x": 1, "y": 2, "width": 3}})", "missing field `height`"},
      {R"({"caption_window": [1, 2, 3]})", "invalid length 3, expected struct Geometry with 4 elements"},
      {R"({"caption_window": "here"})", R"(invalid type: string "here", expected struct Geometry)"},
      {R"({"voice_consent": {"version": 2}})", "missing field `agreed_at`"},
      {R"({"voice_consent": [2]})", "invalid length 1, expected struct VoiceConsent with 2 elements"},
      {R"({"shortcuts": {"a": 1}})", "invalid type: integer `1`, expected a string"},
      {R"({"shortcuts": []})", "invalid type: sequence, expected a map"},
      {R"({"term_packs": ["business", 2]})", "invalid type: integer `2`, expected a string"},
      {R"({"term_packs": "business"})", R"(invalid type: string "business", expected a sequence)"},
      {R"([1, 2])", "invalid type: sequence, expected struct Settings"},
  };
  for (const ReadCase& c : cases) {
    const auto got = read(c.text);
    if (c.error == nullptr) {
      EXPECT_TRUE(got.has_value()) << c.text << ": " << got.error().message;
    } else {
      ASSERT_FALSE(got.has_value()) << c.text;
      EXPECT_EQ(got.error(), (Error{ErrorKind::InvalidInput, c.error})) << c.text;
    }
  }
}

TEST(SettingsRecord, ReadValuesLandInTheirFields) {
  auto s = read(R"({"whisper_rate": 2, "participants": 18446744073709551615, "top_height": 4294967295,
                    "caption_window": {"x": -10, "y": 5, "width": 800, "height": 120, "z": 1},
                    "mini_windows": {"b": [1, 2, 3, 4], "a": {"x": 0, "y": 0, "width": 1, "height": 1}},
                    "voice_consent": [3, "2024-05-01"], "prepare_at_open": false,
                    "Smart_Turn": false, "smart_turn": true})");
  ASSERT_TRUE(s.has_value()) << s.error().message;
  EXPECT_EQ(s->whisper_rate, 2.0);
  EXPECT_EQ(s->participants, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(s->top_height, 4294967295u);
  EXPECT_EQ(s->caption_window, (Geometry{-10, 5, 800, 120}));
  EXPECT_EQ(s->mini_windows.at("b"), (Geometry{1, 2, 3, 4}));
  EXPECT_EQ(s->voice_consent, (VoiceConsent{3, "2024-05-01"}));
  EXPECT_EQ(s->prepare_at_open, false);
  // A near miss of a key's name is no key: it is kept as it came, and the key is untouched.
  EXPECT_TRUE(s->smart_turn);
  EXPECT_EQ(s->other.at("Smart_Turn"), json(false));

  const std::string text = settings_to_text(*s);
  EXPECT_THAT(text, HasSubstr(R"("caption_window":{"x":-10,"y":5,"width":800,"height":120})"));
  EXPECT_THAT(
      text,
      HasSubstr(R"("mini_windows":{"a":{"x":0,"y":0,"width":1,"height":1},"b":{"x":1,"y":2,"width":3,"height":4}})"));
  EXPECT_THAT(text, HasSubstr(R"("voice_consent":{"version":3,"agreed_at":"2024-05-01"})"));
  EXPECT_THAT(text, HasSubstr(R"("whisper_rate":2.0,)"));

  // The settings file's indented form keeps a placement's declared key order too.
  const std::string file = settings_to_file_text(*s);
  const auto at = file.find("\"caption_window\"");
  ASSERT_NE(at, std::string::npos);
  const auto x = file.find("\"x\"", at), y = file.find("\"y\"", at), width = file.find("\"width\"", at),
             height = file.find("\"height\"", at), end = file.find('}', at);
  EXPECT_LT(x, y);
  EXPECT_LT(y, width);
  EXPECT_LT(width, height);
  EXPECT_LT(height, end);
}

TEST(SettingsRecord, UnknownKeysComeBackAfterTheLastKeySorted) {
  auto s = read(R"({"zeta": [1, {"b": null, "a": 1.5}], "alpha": 3})");
  ASSERT_TRUE(s.has_value());
  const std::string text = settings_to_text(*s);
  EXPECT_THAT(text, HasSubstr(R"("speed_readings":[],"alpha":3,"zeta":[1,{"a":1.5,"b":null}]})"));
  auto back = settings_from_value(json::parse(text));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, *s);
}

TEST(SettingsRecord, NumbersThatJsonCannotHoldAreRefused) {
  for (const double bad : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()}) {
    json in_key = {{"whisper_rate", bad}};
    json in_other = {{"note", json::array({1, json{{"deep", bad}}})}};
    for (const json& value : {in_key, in_other}) {
      const auto got = settings_from_value(value);
      ASSERT_FALSE(got.has_value()) << value.dump();
      EXPECT_THAT(got.error().message, StartsWith("invalid value: floating point `"));
      EXPECT_THAT(got.error().message, HasSubstr("expected a finite number"));
    }
  }
  Settings s = settings_default();
  EXPECT_FALSE(has_non_finite_number(s));
  s.caption_bg = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(has_non_finite_number(s));
}

TEST(SettingsRecord, TheCloudKeyNeverAppearsInAnError) {
  const auto got = read(R"({"cloud_api_key": 987654321})");
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().message, "invalid type: integer, expected a string");
}

TEST(SettingsRecord, AnyRecordRoundTripsThroughEveryForm) {
  Settings s = settings_default();
  s.glossary = "한국어, かな, \"quoted\" \\ back\tslash\x01\x1f";
  s.whisper_rate = 0.1;
  s.caption_bg = 1e300;
  s.window_opacity = 1.0 / 3.0;
  s.participants = std::numeric_limits<std::uint64_t>::max();
  s.caption_window = Geometry{std::numeric_limits<std::int32_t>::min(), -1, 0, 4294967295u};
  s.caption_windows = {{"screen 2", Geometry{1, 2, 3, 4}}, {"\xED\x95\x9C", Geometry{}}};
  s.shortcuts = {{"b", "Ctrl+B"}, {"a", "Ctrl+A"}};
  s.voice_consent = VoiceConsent{7, "2025-01-01T00:00:00Z"};
  s.prepare_at_open = true;
  s.quick_phrases = {"", "two"};
  s.other = {{"page_note", json{{"z", 1}, {"a", json::array({true, nullptr, "x", -5, 2.5})}}}, {"n", 1.0}};

  for (const std::string& text : {settings_to_text(s), settings_to_file_text(s)}) {
    auto back = settings_from_value(json::parse(text));
    ASSERT_TRUE(back.has_value()) << back.error().message;
    EXPECT_EQ(*back, s);
    EXPECT_EQ(settings_to_file_text(*back), settings_to_file_text(s));
  }
  auto from_object = settings_from_value(settings_to_json(s));
  ASSERT_TRUE(from_object.has_value());
  EXPECT_EQ(*from_object, s);

  const std::string text = settings_to_text(s);
  EXPECT_THAT(text, Not(HasSubstr(" :")));
  EXPECT_THAT(text, HasSubstr(R"("glossary":"한국어, かな, \"quoted\" \\ back\tslash\u0001\u001f")"));
  EXPECT_THAT(text, HasSubstr(R"("whisper_rate":0.1,)"));
  EXPECT_THAT(text, HasSubstr(R"("n":1.0)"));
}

TEST(SettingsRecord, CommaListKeepsTrimmedPiecesInOrderWithoutEmptyOnes) {
  EXPECT_EQ(comma_list(" Minji ,, Jordan Lee ,,"), (std::vector<std::string>{"Minji", "Jordan Lee"}));
  EXPECT_EQ(comma_list("\u3000민지\u3000,"), std::vector<std::string>{"민지"});
  EXPECT_TRUE(comma_list("").empty());
  EXPECT_TRUE(comma_list(" , ,").empty());
}

TEST(SettingsRecord, OwnNamesAreMyNamesSplitAndTrimmed) {
  Settings s = settings_default();
  s.my_names = "Mina,, \t Jun Park  ,\xE3\x80\x80Ha-eun";  // an ideographic space counts as white space
  EXPECT_EQ(own_names(s), (std::vector<std::string>{"Mina", "Jun Park", "Ha-eun"}));
  s.profile = "viewing";
  EXPECT_TRUE(own_names(s).empty());
  s.profile = "meeting";
  s.my_names = " , ";
  EXPECT_TRUE(own_names(s).empty());
}

TEST(SettingsRecord, KeywordsAreSplitTheSameWayAndNoneWhileWatching) {
  Settings s = settings_default();
  s.keywords = " budget,Q3 review,, launch ";
  EXPECT_EQ(keyword_list(s), (std::vector<std::string>{"budget", "Q3 review", "launch"}));
  s.profile = "viewing";
  EXPECT_TRUE(keyword_list(s).empty());
}

}  // namespace
}  // namespace tavro::app::settings
