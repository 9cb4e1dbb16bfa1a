/*
 * Checks menu_space on one screen of 2880 by 1620 whose scale each test chooses. The tests cover
 * the division by the scale, the null answers, and the same figures arriving as the reply to the
 * page command "menu_space". A caption window must be opened and given a geometry before figures
 * are expected.
 */
#include "core/caption_window/menu_space.h"

#include <limits>

#include <gtest/gtest.h>

#include "core/testing/window_fixture.h"

namespace tavro::app::core {
namespace {

class MenuSpace : public testing::WindowFixture {
 protected:
  // Reuses the App when there is one, so the row loop can call it again and change only the
  // screen's scale.
  App& make(double scale) {
    App& app = t.app ? *t.app : t.make_with(settings::settings_default());
    t.windows.set_screens(
        {{Screen{.name = "DP-1", .width = 2880, .height = 1620, .work = {0, 48, 2880, 1500}, .scale = scale}},
         std::optional<std::string>("DP-1")});
    return app;
  }
};

TEST_F(MenuSpace, LogicalPixelsOfTheScreensScale) {
  struct Row {
    double scale;
    nlohmann::json space;
  };
  // At 1.5 the frame's top 150 becomes 100, its height 300 becomes 200, and the work area's 48 and
  // 1500 become 32 and 1000. Zero, a negative scale and NaN all divide by 1.
  const Row rows[] = {
      {1.5, {{"screenY", 100}, {"outerHeight", 200}, {"availTop", 32}, {"availHeight", 1000}}},
      {1.0, {{"screenY", 150}, {"outerHeight", 300}, {"availTop", 48}, {"availHeight", 1500}}},
      {2.0, {{"screenY", 75}, {"outerHeight", 150}, {"availTop", 24}, {"availHeight", 750}}},
      {0.0, {{"screenY", 150}, {"outerHeight", 300}, {"availTop", 48}, {"availHeight", 1500}}},
      {-2.0, {{"screenY", 150}, {"outerHeight", 300}, {"availTop", 48}, {"availHeight", 1500}}},
      {std::numeric_limits<double>::quiet_NaN(),
       {{"screenY", 150}, {"outerHeight", 300}, {"availTop", 48}, {"availHeight", 1500}}},
  };
  for (const Row& row : rows) {
    App& app = make(row.scale);
    if (!t.windows.exists("captions")) open("captions", 1);
    t.windows.set_geometry("captions", {400, 150, 900, 300});
    EXPECT_EQ(menu_space(app.windows()), row.space) << row.scale;
  }
}

TEST_F(MenuSpace, NullWithoutTheWindowOrAScreen) {
  App& app = make(1.5);
  EXPECT_TRUE(menu_space(app.windows()).is_null());
  open("captions", 1);
  t.windows.set_geometry("captions", {5000, 5000, 900, 300});  // beyond every monitor
  EXPECT_TRUE(menu_space(app.windows()).is_null());
  t.windows.set_geometry("captions", {400, 150, 900, 300});
  EXPECT_FALSE(menu_space(app.windows()).is_null());
  // The window is still open on a screen here; failing queries alone must give null.
  t.windows.fail_queries(true);
  EXPECT_TRUE(menu_space(app.windows()).is_null());
}

TEST_F(MenuSpace, ThePageCommandAnswersIt) {
  App& app = make(1.5);
  EXPECT_EQ(testing::command_reply(app, "menu_space", nlohmann::json::object(), "captions"), nlohmann::json(nullptr));
  open("captions", 1);
  t.windows.set_geometry("captions", {400, 150, 900, 300});
  const auto reply = testing::command_reply(app, "menu_space", nlohmann::json::object(), "captions");
  ASSERT_TRUE(reply);
  EXPECT_EQ((*reply)["outerHeight"], 200);
}

}  // namespace
}  // namespace tavro::app::core
