#include "core/windows/screens.h"

#include <gtest/gtest.h>

namespace tavro::app::core {
namespace {

using nlohmann::json;

TEST(ScreensList, RowsInOrderWithThePrimaryByName) {
  const Screen screens[] = {{"DP-1", 2560, 1440}, {"HDMI-1", 1920, 1080}, {std::nullopt, 800, 600}};
  EXPECT_EQ(screens_rows(screens, std::optional<std::string>("HDMI-1")),
            json::parse(R"([{"height":1440,"name":"DP-1","number":1,"primary":false,"width":2560},
                            {"height":1080,"name":"HDMI-1","number":2,"primary":true,"width":1920},
                            {"height":600,"name":null,"number":3,"primary":false,"width":800}])"));
}

TEST(ScreensList, NamelessMonitorsMatchANamelessPrimaryAndAnUnknownPrimaryMatchesNone) {
  const Screen screens[] = {{std::nullopt, 800, 600}, {"DP-1", 1, 1}};
  const json nameless_primary = screens_rows(screens, std::optional<std::string>());
  EXPECT_EQ(nameless_primary[0]["primary"], true);
  EXPECT_EQ(nameless_primary[1]["primary"], false);

  const json unknown = screens_rows(screens, std::nullopt);
  EXPECT_EQ(unknown[0]["primary"], false);
  EXPECT_EQ(unknown[1]["primary"], false);
  EXPECT_EQ(screens_rows({}, std::nullopt), json::array());
}

}  // namespace
}  // namespace tavro::app::core
