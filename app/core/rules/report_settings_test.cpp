#include "core/rules/report_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::app::core {
namespace {

using nlohmann::json;
using Pair = std::pair<std::string, std::string>;

TEST(ReportSettingValue, ShowsOnlyValuesThatCarryNoData) {
  struct Case {
    json value;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {true, "true"},
      {false, "false"},
      {0, "0"},
      {-3, "-3"},
      {18446744073709551615u, "18446744073709551615"},
      {1.5, "1.5"},
      {"parakeet-tdt (v3)", "parakeet-tdt (v3)"},
      {std::string(32, 'a'), std::string(32, 'a')},
      {std::string(33, 'a'), std::nullopt},
      {"", std::nullopt},
      {"/home/kim/notes", std::nullopt},
      {"kim@example.com", std::nullopt},
      {"회의", std::nullopt},
      {"a\nb", std::nullopt},
      {nullptr, std::nullopt},
      {json::array({1}), std::nullopt},
      {json::object({{"a", 1}}), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.dump());
    EXPECT_EQ(report_setting_value(c.value), c.want);
  }
}

TEST(ReportSettingsValues, EachKeyInOrderWithOtherWhereNothingShows) {
  const json settings = {{"ui_language", "ko"}, {"notes_dir", "/home/kim/notes"}, {"speed", 1.25}, {"nearby", true}};
  const std::string_view keys[] = {"nearby", "notes_dir", "ui_language", "missing", "speed"};
  EXPECT_THAT(report_settings_values(settings, keys),
              ::testing::ElementsAre(Pair{"nearby", "true"}, Pair{"notes_dir", "(other)"}, Pair{"ui_language", "ko"},
                                     Pair{"missing", "(other)"}, Pair{"speed", "1.25"}));
  EXPECT_THAT(report_settings_values(json("not settings"), std::span(keys).first(1)),
              ::testing::ElementsAre(Pair{"nearby", "(other)"}));
}

}  // namespace
}  // namespace tavro::app::core
