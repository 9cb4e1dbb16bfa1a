#include "core/lifecycle/preview_mode.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/app.h"
#include "core/testing/test_app.h"

namespace tavro::app::core {
namespace {

TEST(PreviewEnabled, SetAndNeitherEmptyZeroNorFalse) {
  const std::pair<std::optional<std::string>, bool> cases[] = {
      {std::nullopt, false}, {"", false},     {"  ", false},    {"0", false}, {" FALSE ", false}, {"False", false},
      {"\t0\n", false},      {"\xff", false}, {"1\xc3", false}, {"1", true},  {"yes", true},      {"false-ish", true},
      {" on ", true},        {"no", true},    {"off", true},    {"+", true},
  };
  for (const auto& [value, enabled] : cases) {
    testing::TestApp t;
    if (value) t.env["TAVRO_PREVIEW"] = *value;
    EXPECT_EQ(preview_enabled(t.make()), enabled) << value.value_or("(unset)");
  }
}

TEST(PreviewWindows, KnownLabelsInOrderOnlyWhilePreviewing) {
  const std::pair<std::optional<std::string>, std::vector<std::string>> cases[] = {
      {" settings ,ended,foo,Setup", {"settings", "ended"}},
      {"start,start", {"start", "start"}},
      {"settings,\xff", {}},
      {std::nullopt, {}},
  };
  for (const auto& [value, windows] : cases) {
    testing::TestApp t;
    t.env["TAVRO_PREVIEW"] = "1";
    if (value) t.env["TAVRO_PREVIEW_WINDOWS"] = *value;
    EXPECT_EQ(preview_windows(t.make()), windows) << value.value_or("(unset)");
  }
  testing::TestApp off;
  off.env["TAVRO_PREVIEW_WINDOWS"] = "settings";
  EXPECT_TRUE(preview_windows(off.make()).empty());
}

}  // namespace
}  // namespace tavro::app::core
