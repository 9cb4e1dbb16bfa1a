// The indicator's place and its protection from screen capture, as the worker's first emission makes it.
#include "assist/speak_to_type/speak_to_type_view.h"

#include <gtest/gtest.h>

#include "assist/speak_to_type/speak_to_type_worker.h"
#include "core/testing/test_app.h"

namespace tavro::app::assist {
namespace {

using core::SpeakToTypeMessage;

TEST(TypingPlace, CentredWithItsBottomHalfItsHeightAboveTheAreasBottom) {
  struct Case {
    platform::WmRect area;
    std::int32_t width, height;
    std::int32_t x, y;
  };
  for (const Case& c : {
           Case{{0, 0, 1920, 1040}, 600, 150, 660, 815},
           Case{{-1920, -200, 1920, 1080}, 600, 150, -1260, 655},  // a monitor left of and above the primary one
           Case{{0, 0, 601, 1000}, 600, 151, 0, 774},              // integer halving
           Case{{100, 50, 400, 100}, 600, 150, 100, 50},           // larger than the area: its top-left corner
           Case{{0, 0, 1000, 200}, 600, 150, 200, 0},              // y never above the area
       }) {
    const platform::WmRect at = typing_place(c.area, c.width, c.height);
    EXPECT_EQ(at.x, c.x) << c.area.x << "," << c.area.y;
    EXPECT_EQ(at.y, c.y) << c.area.x << "," << c.area.y;
  }
}

// first_emission: the window "typing" after the worker's first emission under `s`, with the monitors `list` and
// the pointer at `pointer`.
std::optional<core::testing::FakeWindows::State> first_emission(settings::Settings s, core::ScreenList list,
                                                                std::optional<core::Pointer> pointer) {
  core::testing::TestApp t;
  t.windows.set_screens(std::move(list));
  t.windows.set_pointer(pointer);
  core::App& app = t.make_with(std::move(s));
  SpeakToTypeWorker worker(app, {}, {});
  worker.speak_to_type_emit({{"phase", "cancelled"}}, kShowCancelled);
  return t.windows.state("typing");
}

core::Screen monitor(std::int32_t x, std::int32_t y, platform::WmRect work) {
  return {.name = "M", .width = 1920, .height = 1080, .x = x, .y = y, .work = work};
}

TEST(TypingWindow, PlacedOnTheWorkAreaOfTheMonitorUnderThePointer) {
  const core::ScreenList two{{monitor(0, 0, {0, 0, 1920, 1040}), monitor(-1920, -200, {-1920, -200, 1920, 1080})},
                             std::nullopt};
  auto shown = first_emission(settings::settings_default(), two, core::Pointer{-100, 300, false});
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->geometry.x, -1260);
  EXPECT_EQ(shown->geometry.y, 655);
  // No pointer: the window's own monitor.
  shown = first_emission(settings::settings_default(), two, std::nullopt);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->geometry.x, 660);
  EXPECT_EQ(shown->geometry.y, 815);
}

TEST(TypingWindow, HiddenFromScreenCaptureByAnyOfFourSettings) {
  struct Case {
    std::function<void(settings::Settings&)> change;
    bool hidden;
  };
  auto none = [](settings::Settings& s) { s.hide_from_screen_capture = false; };
  for (const Case& c : {
           Case{none, false},
           Case{[](settings::Settings&) {}, true},
           Case{[&](settings::Settings& s) {
                  none(s);
                  s.profile = "viewing";
                },
                true},
           Case{[&](settings::Settings& s) {
                  none(s);
                  s.screen_terms = true;
                },
                true},
           Case{[&](settings::Settings& s) {
                  none(s);
                  s.slide_translation = true;
                },
                true},
       }) {
    settings::Settings s = settings::settings_default();
    c.change(s);
    const auto shown = first_emission(s, {}, std::nullopt);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->content_protected, c.hidden);
  }
}

TEST(TypingWindow, AnOpenWindowIsNotTouchedAndAFailedMakeStillEmits) {
  core::testing::TestApp t;
  core::App& app = t.make_with(settings::settings_default());
  SpeakToTypeWorker worker(app, {}, {});
  t.windows.refuse_create("no");
  worker.speak_to_type_emit({{"phase", "cancelled"}}, kShowCancelled);
  EXPECT_FALSE(t.windows.exists("typing"));
  ASSERT_EQ(t.emitter.sent().size(), 1u);
  EXPECT_EQ(app.state().assist.speak_to_type.view.copy()["phase"], "cancelled");
  t.windows.refuse_create(std::nullopt);
  worker.speak_to_type_emit({{"phase", "nothing"}}, kShowNothing);
  ASSERT_TRUE(t.windows.exists("typing"));
  t.windows.set_geometry("typing", {5, 6, 600, 150});
  t.windows.clear_requests();
  worker.speak_to_type_emit({{"phase", "slow"}}, kShowNothing);
  EXPECT_TRUE(t.windows.requests().empty());
  EXPECT_EQ(t.windows.state("typing")->geometry.x, 5);
}

}  // namespace
}  // namespace tavro::app::assist
