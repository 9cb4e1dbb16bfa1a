#include "core/rules/report_settings.h"

#include <gtest/gtest.h>

namespace tavro::app::core {
namespace {

using nlohmann::json;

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

}  // namespace
}  // namespace tavro::app::core
