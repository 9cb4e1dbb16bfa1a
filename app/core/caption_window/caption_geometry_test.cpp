#include "core/caption_window/caption_geometry.h"

#include <gtest/gtest.h>

#include "settings/record.h"

namespace tavro::app::core {
namespace {

using settings::Geometry;

Screen screen(std::string name, std::int32_t x, std::int32_t y, std::uint32_t w, std::uint32_t h, WmRect work,
              double scale = 1.0) {
  return Screen{.name = std::move(name), .width = w, .height = h, .x = x, .y = y, .work = work, .scale = scale};
}

const Screen kFullHd = screen("DP-1", 0, 0, 1920, 1080, {0, 0, 1920, 1040});

settings::Settings with(const std::string& position, const std::string& profile = "meeting", bool mini = false) {
  settings::Settings s = settings::settings_default();
  s.caption_position = position;
  s.profile = profile;
  s.caption_mini = mini;
  return s;
}

TEST(CaptionForm, TheFormsAreDecidedInOrder) {
  struct Row {
    std::string position, profile;
    bool mini;
    std::string main_window;
    CaptionForm form;
    std::optional<Bar> bar;
    bool docked;
  };
  const Row rows[] = {
      {"top", "meeting", true, "captions", CaptionForm::Mini, std::nullopt, true},
      {"top", "meeting", true, "room", CaptionForm::Strip, Bar::Top, false},
      {"top", "viewing", true, "captions", CaptionForm::Band, Bar::Bottom, false},
      {"floating", "viewing", false, "captions", CaptionForm::Band, Bar::Bottom, false},
      {"bottom", "meeting", false, "captions", CaptionForm::Strip, Bar::Bottom, true},
      {"top", "talk", false, "captions", CaptionForm::Strip, Bar::Top, true},
      {"floating", "meeting", false, "captions", CaptionForm::Floating, std::nullopt, false},
      {"left", "meeting", false, "captions", CaptionForm::Floating, std::nullopt, false},
  };
  for (const auto& row : rows) {
    const auto s = with(row.position, row.profile, row.mini);
    SCOPED_TRACE(row.position + " " + row.profile + " " + row.main_window);
    EXPECT_EQ(caption_form(s, row.main_window), row.form);
    EXPECT_EQ(caption_bar(s, row.main_window), row.bar);
    EXPECT_EQ(caption_docked(s, row.main_window), row.docked);
  }
}

TEST(CaptionForm, SizeLimitsAndPageClassesPerForm) {
  const assets::LogicalSize table_min{400, 120};
  EXPECT_EQ(caption_size_limits(CaptionForm::Mini, table_min),
            (SizeLimits{assets::LogicalSize{260, 64}, assets::LogicalSize{100000, 240}}));
  EXPECT_EQ(caption_size_limits(CaptionForm::Strip, table_min),
            (SizeLimits{assets::LogicalSize{380, 84}, std::nullopt}));
  EXPECT_EQ(caption_size_limits(CaptionForm::Band, table_min),
            (SizeLimits{assets::LogicalSize{380, 84}, std::nullopt}));
  EXPECT_EQ(caption_size_limits(CaptionForm::Floating, table_min), (SizeLimits{table_min, std::nullopt}));
  EXPECT_EQ(caption_size_limits(CaptionForm::Floating, std::nullopt), SizeLimits{});

  const std::string off = "document.documentElement.classList.toggle('dock-bottom', false)";
  const std::string on = "document.documentElement.classList.toggle('dock-bottom', true)";
  const std::string add = "document.documentElement.classList.add('top')";
  const std::string remove = "document.documentElement.classList.remove('top')";
  struct Row {
    CaptionForm form;
    std::string position;
    std::vector<std::string> scripts;
  };
  const Row rows[] = {
      {CaptionForm::Strip, "bottom", {on, add}},        {CaptionForm::Strip, "top", {off, add}},
      {CaptionForm::Band, "bottom", {off, add}},        {CaptionForm::Mini, "bottom", {off, remove}},
      {CaptionForm::Floating, "bottom", {off, remove}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(caption_class_scripts(row.form, with(row.position)), row.scripts) << row.position;
  }
}

TEST(CaptionGeometry, TheStripHeightIsClampedThenScaled) {
  EXPECT_EQ(strip_height(40, 1.0), 84);
  EXPECT_EQ(strip_height(600, 1.0), 360);
  EXPECT_EQ(strip_height(176, 1.5), 264);
  EXPECT_EQ(strip_height(176, 1e12), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(bar_edge_rect(Bar::Top, 84, {0, 30, 1920, 1010}), (WmRect{0, 30, 1920, 84}));
  EXPECT_EQ(bar_edge_rect(Bar::Bottom, 84, {0, 30, 1920, 1010}), (WmRect{0, 956, 1920, 84}));
}

TEST(CaptionGeometry, ASavedMiniGeometryTooTallOrOutsideTheWorkAreaGoesBottomRight) {
  const WmRect corner{1920 - 24 - 460, 1040 - 24 - 92, 460, 92};
  struct Row {
    std::optional<Geometry> saved;
    WmRect expected;
  };
  const Row rows[] = {
      {Geometry{100, 100, 500, 200}, WmRect{100, 100, 500, 200}},
      {Geometry{100, 100, 500, 241}, corner},   // taller than 240
      {Geometry{1500, 900, 500, 100}, corner},  // reaches past the right edge
      {Geometry{100, 990, 500, 100}, corner},   // past the work area's bottom
      {Geometry{-10, 100, 500, 100}, corner},
      {std::nullopt, corner},
  };
  for (const auto& row : rows) EXPECT_EQ(mini_rect(row.saved, kFullHd), row.expected);
  const Screen tiny = screen("X", 0, 0, 300, 80, {0, 0, 300, 80});
  EXPECT_EQ(mini_rect(std::nullopt, tiny), (WmRect{0, 0, 300, 80}));
  const Screen scaled = screen("Y", 0, 0, 2880, 1620, {0, 0, 2880, 1620}, 1.5);
  EXPECT_EQ(mini_rect(std::nullopt, scaled), (WmRect{2880 - 36 - 690, 1620 - 36 - 138, 690, 138}));
}

TEST(CaptionGeometry, FloatingGeometryMustStayVisibleAndNotStripShaped) {
  const Screen wide = screen("DP-1", 0, 0, 1920, 1080, {0, 0, 1920, 1080});
  const Screen screens[] = {wide};
  EXPECT_TRUE(strip_shaped({0, 0, 1900, 200}, wide));
  EXPECT_FALSE(strip_shaped({0, 0, 1895, 200}, wide));
  EXPECT_FALSE(strip_shaped({0, 0, 1900, 361}, wide));

  struct Row {
    Geometry g;
    bool visible;
  };
  const Row rows[] = {
      {{100, 100, 800, 300}, true},   {{100, 1050, 800, 300}, false},  // top 30 above the bottom
      {{100, 1040, 800, 300}, true},  {{100, -1, 800, 300}, false},   {{1800, 100, 800, 300}, true},
      {{1801, 100, 800, 300}, false}, {{-680, 100, 800, 300}, true},  {{-681, 100, 800, 300}, false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(floating_visible(row.g, screens), row.visible) << row.g.x << "," << row.g.y;
  }
}

TEST(CaptionGeometry, TheSavedFloatingGeometryComesFromTheMonitorsEntryOrTheGeneralOne) {
  auto s = with("floating");
  s.caption_window = Geometry{10, 10, 800, 300};
  s.caption_windows["DP-1"] = Geometry{20, 20, 700, 300};
  s.caption_windows["HDMI-1"] = Geometry{0, 0, 1900, 200};
  const Screen screens[] = {kFullHd};
  EXPECT_EQ(caption_window_saved(s, std::nullopt, screens), (Geometry{10, 10, 800, 300}));
  EXPECT_EQ(caption_window_saved(s, "DP-1", screens), (Geometry{20, 20, 700, 300}));
  EXPECT_EQ(caption_window_saved(s, "DP-9", screens), (Geometry{10, 10, 800, 300}));
  EXPECT_EQ(caption_window_saved(s, "HDMI-1", screens), std::nullopt);  // strip-shaped
  s.caption_window.reset();
  EXPECT_EQ(caption_window_saved(s, std::nullopt, screens), std::nullopt);
  EXPECT_EQ(centred_in(800, 300, {0, 0, 1920, 1040}), (WmRect{560, 370, 800, 300}));
  EXPECT_EQ(centred_in(2000, 300, {10, 0, 1920, 1040}), (WmRect{10, 370, 2000, 300}));
}

TEST(NotesWindowPlace, BesideTheCaptionWindow) {
  const WmRect work{0, 0, 1920, 1080};
  struct Row {
    std::string what;
    WmRect caption;
    double scale;
    bool above;
    WmRect expected;
  };
  const Row rows[] = {
      {"top strip", {0, 0, 1920, 176}, 1.0, false, {1580, 176, 340, 460}},
      {"bottom strip", {0, 904, 1920, 176}, 1.0, true, {1580, 444, 340, 460}},
      // Without room for the smallest window on its side: the other side, never off the work area.
      {"bottom strip, little room above", {0, 100, 1920, 176}, 1.0, true, {1580, 276, 340, 460}},
      {"a tall window, no room either side", {0, 40, 1920, 1000}, 1.0, false, {1580, 880, 340, 200}},
      {"narrow", {500, 0, 300, 176}, 1.0, false, {500, 176, 300, 460}},
      {"no width", {500, 0, 0, 176}, 1.0, false, {500, 176, 0, 460}},
      {"scale 1.5", {0, 0, 1920, 264}, 1.5, false, {1410, 264, 510, 690}},
      {"scale 1.5, no room below", {0, 1000, 1920, 80}, 1.5, false, {1410, 310, 510, 690}},
      {"saturating", {2147483000, 2147483000, 2000, 2000}, 1.0, false, {2147483307, 620, 340, 460}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(notes_window_rect(row.caption, work, row.scale, row.above), row.expected) << row.what;
  }
  EXPECT_TRUE(notes_window_above(with("bottom")));
  EXPECT_TRUE(notes_window_above(with("top", "viewing")));
  EXPECT_FALSE(notes_window_above(with("top")));
}

TEST(AppBarGeometry, TheGrantedRectangleLeavesTheOtherPanelsTheirEdge) {
  const WmRect desktop{0, 0, 1920, 1080};
  const platform::WindowReservation taskbar{7, {.bottom = 40, .bottom_first_x = 0, .bottom_last_x = 1919}};
  const platform::WindowReservation own{9, {.top = 176, .top_first_x = 0, .top_last_x = 1919}};
  const platform::WindowReservation others[] = {taskbar};
  const WmRect area = free_area(desktop, others, desktop);
  EXPECT_EQ(area, (WmRect{0, 0, 1920, 1040}));

  const WmRect request = app_bar_request(true, 176, desktop);
  EXPECT_EQ(request, (WmRect{0, 904, 1920, 176}));
  const WmRect granted = app_bar_grant(request, area, true, 176);
  EXPECT_EQ(granted, (WmRect{0, 864, 1920, 176}));  // rows 864..1040
  EXPECT_EQ(app_bar_edge(granted, true, desktop),
            (platform::ReservedEdge{.bottom = 216, .bottom_first_x = 0, .bottom_last_x = 1919}));

  const WmRect top = app_bar_grant(app_bar_request(false, 84, desktop), area, false, 84);
  EXPECT_EQ(top, (WmRect{0, 0, 1920, 84}));
  EXPECT_EQ(app_bar_edge(top, false, desktop),
            (platform::ReservedEdge{.top = 84, .top_first_x = 0, .top_last_x = 1919}));

  // A second monitor to the right: the first one's panels do not reach it.
  const WmRect both{0, 0, 3840, 1080};
  const WmRect second{1920, 0, 1920, 1080};
  const platform::WindowReservation along_first[] = {taskbar, own};
  EXPECT_EQ(free_area(second, along_first, both), second);
  EXPECT_EQ(free_area(desktop, along_first, both), (WmRect{0, 176, 1920, 864}));
}

TEST(PlacementSaving, TheStripHeightAndItsDistanceFromItsPlace) {
  EXPECT_EQ(top_height_saved(70, 1.0), 84u);
  EXPECT_EQ(top_height_saved(200, 1.0), 200u);
  EXPECT_EQ(top_height_saved(370, 1.0), 360u);
  EXPECT_EQ(top_height_saved(384, 1.0), 360u);
  EXPECT_EQ(top_height_saved(400, 1.0), std::nullopt);
  EXPECT_EQ(top_height_saved(264, 1.5), 176u);
  EXPECT_EQ(top_height_saved(264, 0.0), std::nullopt);

  const WmRect expected{0, 0, 1920, 176};
  EXPECT_TRUE(bar_moved_away({0, 30, 1920, 176}, expected, false));
  EXPECT_FALSE(bar_moved_away({0, 20, 1920, 176}, expected, false));
  EXPECT_FALSE(bar_moved_away({0, 0, 1920, 220}, expected, false));
  EXPECT_TRUE(bar_moved_away({0, 0, 1920, 220}, expected, true));
  EXPECT_TRUE(bar_moved_away({0, 0, 1890, 176}, expected, false));
}

TEST(Screens, FoundByNameAndByPoint) {
  const Screen screens[] = {kFullHd, screen("HDMI-1", 1920, 0, 1280, 1024, {1920, 0, 1280, 1024})};
  EXPECT_EQ(screen_named(screens, "HDMI-1"), &screens[1]);
  EXPECT_EQ(screen_named(screens, "VGA"), nullptr);
  EXPECT_EQ(screen_at(screens, 1919, 5), &screens[0]);
  EXPECT_EQ(screen_at(screens, 1920, 5), &screens[1]);
  EXPECT_EQ(screen_at(screens, 1920, 1030), nullptr);
}

}  // namespace
}  // namespace tavro::app::core
