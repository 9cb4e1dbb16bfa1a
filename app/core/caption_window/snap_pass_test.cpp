#include "core/caption_window/snap_pass.h"

#include <vector>

#include <gtest/gtest.h>

namespace tavro::app::core {
namespace {

using namespace std::chrono_literals;

Screen monitor(double scale = 1.0) {
  return Screen{
      .name = "DP-1", .width = 1920, .height = 1080, .x = 0, .y = 0, .work = {0, 0, 1920, 1040}, .scale = scale};
}

// A floating 620 × 300 window in the middle of the monitor, the pointer on it.
SnapReading reading(double py, std::int32_t window_y = 400, double scale = 1.0) {
  return SnapReading{.button_down = true,
                     .size = SizeF{620, 300},
                     .pointer = PointF{960, py},
                     .monitor = monitor(scale),
                     .outer = WindowRect{600, window_y, 620, 300}};
}

TEST(SnapCandidate, TheEdgeComesFromThePointerOrTheWindow) {
  struct Row {
    const char* what;
    SnapReading reading;
    std::optional<Bar> edge;
  };
  SnapReading resting = reading(540);
  SnapReading no_pointer = reading(10);
  no_pointer.pointer.reset();
  SnapReading no_monitor = reading(10);
  no_monitor.monitor.reset();
  const std::vector<Row> rows = {
      {"the pointer in the middle", resting, std::nullopt},
      {"20 logical below the top at 1.5 (reach 36)", reading(30, 400, 1.5), Bar::Top},
      {"just outside the reach at 1.5", reading(36, 400, 1.5), std::nullopt},
      {"the pointer within the reach of the bottom", reading(1080 - 24), Bar::Bottom},
      {"the pointer one short of the bottom reach", reading(1080 - 25), std::nullopt},
      {"the window's bottom 25 past the monitor's bottom", reading(540, 1080 + 25 - 300), Bar::Bottom},
      {"the window's bottom 24 past the monitor's bottom", reading(540, 1080 + 24 - 300), std::nullopt},
      {"the window's top 25 above the monitor", reading(540, -25), Bar::Top},
      {"both, the pointer near the top", reading(10, 1080 + 30 - 300), Bar::Top},
      {"both, the pointer exactly in the middle",
       SnapReading{.button_down = true,
                   .pointer = PointF{0, 540},
                   .monitor = monitor(),
                   .outer = WindowRect{0, -100, 10, 1300}},
       Bar::Bottom},
      {"no pointer", no_pointer, std::nullopt},
      {"no monitor", no_monitor, std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const auto candidate = snap_candidate(row.reading, 176);
    ASSERT_EQ(candidate.has_value(), row.edge.has_value());
    if (candidate) {
      EXPECT_EQ(candidate->edge, *row.edge);
    }
  }
}

TEST(SnapCandidate, TheStripIsTheWorkAreasEdgeAtTheClampedHeight) {
  struct Row {
    double top_height;
    double scale;
    Bar edge;
    WmRect strip;
  };
  const Row rows[] = {
      {176, 1.0, Bar::Top, {0, 0, 1920, 176}},
      {500, 1.0, Bar::Top, {0, 0, 1920, 360}},
      {40, 1.0, Bar::Top, {0, 0, 1920, 84}},
      {176, 1.5, Bar::Top, {0, 0, 1920, 264}},
      {176, 1.0, Bar::Bottom, {0, 1040 - 176, 1920, 176}},
      {40, 1.0, Bar::Bottom, {0, 1040 - 84, 1920, 84}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.top_height);
    const auto candidate = snap_candidate(reading(row.edge == Bar::Top ? 5 : 1075, 400, row.scale), row.top_height);
    ASSERT_TRUE(candidate);
    EXPECT_EQ(candidate->edge, row.edge);
    EXPECT_EQ(candidate->strip, row.strip);
    EXPECT_EQ(candidate->monitor, "DP-1");
  }
}

// One follow: each row is a pass at `at` after the start with the reading given; the step is checked.
struct Pass {
  std::chrono::milliseconds at;
  SnapReading reading;
  std::optional<Bar> show;
  bool hide = false;
  bool ends = false;
  std::optional<Bar> docks;
};

void run(const char* what, const std::vector<Pass>& passes) {
  SCOPED_TRACE(what);
  const base::SteadyTime start{};
  SnapFollow follow{.start_size = SizeF{620, 300}};
  for (const auto& pass : passes) {
    SCOPED_TRACE(pass.at.count());
    const SnapStep step = snap_pass(follow, pass.reading, 176, start + pass.at);
    EXPECT_EQ(step.show.has_value(), pass.show.has_value());
    if (step.show && pass.show) {
      EXPECT_EQ(step.show->edge, *pass.show);
    }
    EXPECT_EQ(step.hide, pass.hide);
    EXPECT_EQ(step.end.has_value(), pass.ends);
    if (step.end) {
      EXPECT_EQ(step.end->target.has_value(), pass.docks.has_value());
      if (step.end->target && pass.docks) {
        EXPECT_EQ(step.end->target->edge, *pass.docks);
      }
    }
  }
}

SnapReading released(double py) {
  SnapReading r = reading(py);
  r.button_down = false;
  return r;
}

SnapReading sized(double w, double h) {
  SnapReading r = reading(5);
  r.size = SizeF{w, h};
  return r;
}

TEST(SnapPass, AFollowSettlesShowsHidesAndEnds) {
  run("near the top at 1.5: the board after 300 ms, the release docks there",
      {{0ms, reading(30, 400, 1.5)},
       {288ms, reading(30, 400, 1.5)},
       {300ms, reading(30, 400, 1.5), Bar::Top},
       {324ms, reading(30, 400, 1.5)},
       {348ms, released(30), std::nullopt, false, true, Bar::Top}});
  run("a release before 300 ms docks nowhere",
      {{0ms, reading(5)}, {240ms, reading(5)}, {264ms, released(5), std::nullopt, false, true, std::nullopt}});
  run("from the bottom to the top: hidden at once, the top only after 300 ms", {{0ms, reading(1075)},
                                                                                {300ms, reading(1075), Bar::Bottom},
                                                                                {324ms, reading(5), std::nullopt, true},
                                                                                {600ms, reading(5)},
                                                                                {624ms, reading(5), Bar::Top}});
  run("leaving the edge hides the board and restarts the settling", {{0ms, reading(5)},
                                                                     {300ms, reading(5), Bar::Top},
                                                                     {324ms, reading(540), std::nullopt, true},
                                                                     {348ms, reading(5)},
                                                                     {600ms, reading(5)},
                                                                     {648ms, reading(5), Bar::Top}});
  run("a resize by more than 4 logical pixels ends the follow without a target",
      {{0ms, reading(5)},
       {300ms, sized(624, 296), Bar::Top},
       {324ms, sized(625, 300), std::nullopt, false, true, std::nullopt}});
  SnapReading unread = reading(5);
  unread.size.reset();
  run("a size that cannot be read skips the test in that pass", {{0ms, unread}, {300ms, unread, Bar::Top}});
}

TEST(SnapPass, TheSameStripIsNotShownTwiceButAMovedOneIs) {
  const base::SteadyTime start{};
  SnapFollow follow;
  EXPECT_FALSE(snap_pass(follow, reading(5), 176, start).show);
  EXPECT_TRUE(snap_pass(follow, reading(5), 176, start + 300ms).show);
  EXPECT_FALSE(snap_pass(follow, reading(5), 176, start + 324ms).show);
  const SnapStep moved = snap_pass(follow, reading(5), 200, start + 348ms);
  ASSERT_TRUE(moved.show);
  EXPECT_EQ(moved.show->strip.height, 200);
}

}  // namespace
}  // namespace tavro::app::core
