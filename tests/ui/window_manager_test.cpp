// The window manager's hints on a real X server with openbox: the active window and its class, keep-on-top
// and restacking, a window's reserved edge and the work area the panels leave, the primary button's state.
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/linux/x11_window_manager.h"
#include "test_paths.h"
#include "tests/ui/desktop_test_main.h"
#include "tests/ui/eventually.h"
#include "tests/ui/x_session.h"

namespace tavro::testing {
namespace {

using platform::WindowId;
using platform::WindowManager;
using std::chrono::seconds;

XSession* session = nullptr;

class WindowManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = platform::x11_window_manager();
    ASSERT_TRUE(made) << made.error().message;
    wm = std::move(*made);
  }

  // panel: another client's window named `name`, docked on `edge` with `thickness` when given.
  std::optional<WindowId> panel(const std::string& name, const std::string& edge = "", int thickness = 0) {
    std::vector<std::string> args = {name};
    if (!edge.empty()) args = {name, edge, std::to_string(thickness)};
    auto run = session->launch(TAVRO_X_PANEL, args);
    EXPECT_TRUE(run) << run.error().message;
    if (!run) return std::nullopt;
    runs.push_back(std::move(*run));
    auto found = session->wait_for_window(name, seconds(20));
    if (!found) {
      auto ids = session->run("xdotool", {"search", "--name", name});
      std::string info;
      if (ids) {
        for (std::size_t at = 0, end; (end = ids->find('\n', at)) != std::string::npos; at = end + 1) {
          info += session->run("xwininfo", {"-id", ids->substr(at, end - at)}).value_or("?");
        }
      }
      ADD_FAILURE() << name << ": " << runs.back().errors() << " ids " << ids.value_or("none") << info;
    }
    if (!found) return std::nullopt;
    return static_cast<WindowId>(std::stoul(*found));
  }

  int height_of_work_area() {
    auto area = wm->work_area();
    return area ? area->height : -1;
  }

  std::optional<std::size_t> place_in_stack(WindowId window) {
    auto order = wm->stacking();
    if (!order) return std::nullopt;
    for (std::size_t i = 0; i < order->size(); ++i) {
      if ((*order)[i] == window) return i;
    }
    return std::nullopt;
  }

  std::unique_ptr<WindowManager> wm;
  std::vector<ProgramRun> runs;
};

TEST_F(WindowManagerTest, AReservedEdgeShrinksTheWorkAreaUntilItIsCleared) {
  auto desktop = wm->desktop_size();
  ASSERT_TRUE(desktop);
  auto taskbar = panel("taskbar", "bottom", 40);
  ASSERT_TRUE(taskbar);
  ASSERT_TRUE(eventually(seconds(20), [&] { return height_of_work_area() == desktop->height - 40; }));
  auto edges = wm->reserved_edges();
  ASSERT_TRUE(edges);
  ASSERT_EQ(edges->size(), 1u);
  EXPECT_EQ((*edges)[0].window, *taskbar);
  EXPECT_EQ((*edges)[0].edge.bottom, 40u);
  EXPECT_EQ((*edges)[0].edge.bottom_last_x, static_cast<std::uint32_t>(desktop->width - 1));
  auto types = wm->window_types(*taskbar);
  ASSERT_TRUE(types);
  EXPECT_THAT(*types, ::testing::Contains(platform::WindowType::Dock));

  auto strip = panel("strip");
  ASSERT_TRUE(strip);
  platform::ReservedEdge top{.top = 84, .top_first_x = 0, .top_last_x = static_cast<std::uint32_t>(desktop->width - 1)};
  ASSERT_TRUE(wm->set_reserved_edge(*strip, top));
  ASSERT_TRUE(eventually(seconds(20), [&] { return height_of_work_area() == desktop->height - 40 - 84; }));
  EXPECT_EQ(wm->work_area()->y, 84);
  EXPECT_EQ(wm->reserved_edges()->size(), 2u);

  ASSERT_TRUE(wm->set_reserved_edge(*strip, {}));
  ASSERT_TRUE(eventually(seconds(20), [&] { return height_of_work_area() == desktop->height - 40; }));
  EXPECT_EQ(wm->work_area()->y, 0);
  EXPECT_EQ(wm->reserved_edges()->size(), 1u);
}

TEST_F(WindowManagerTest, TheActiveWindowNamesItsProcessAndClass) {
  // openbox, still starting on a loaded machine, can drop a map request: start xlogo again then.
  std::optional<std::string> found;
  for (int attempt = 0; attempt < 3 && !found; ++attempt) {
    auto run = session->launch("xlogo", {});
    ASSERT_TRUE(run) << run.error().message;
    runs.push_back(std::move(*run));
    found = session->wait_for_window("xlogo", seconds(20));
  }
  ASSERT_TRUE(found);
  const auto logo = static_cast<WindowId>(std::stoul(*found));
  ASSERT_TRUE(session->run("xdotool", {"windowactivate", *found}));
  ASSERT_TRUE(eventually(seconds(20), [&] {
    auto active = wm->active_window();
    return active && *active == logo;
  }));
  EXPECT_EQ(wm->window_class(logo).value_or(""), "XLogo");

  auto other = panel("other");
  ASSERT_TRUE(other);
  EXPECT_EQ(wm->window_pid(*other).value_or(0), static_cast<std::uint32_t>(runs.back().pid()));
  EXPECT_EQ(wm->window_class(*other).value_or(""), "TavroPanel");
  EXPECT_FALSE(wm->window_class(0x7ffffff));  // no such window
}

// The primary button is held from its press to its release; the middle button is not the primary one.
TEST_F(WindowManagerTest, ThePrimaryButtonIsHeldFromItsPressToItsRelease) {
  ASSERT_TRUE(session->run("xdotool", {"mousemove", "5", "5"}));
  EXPECT_EQ(wm->primary_button_down().value_or(true), false);
  ASSERT_TRUE(session->run("xdotool", {"mousedown", "1"}));
  EXPECT_EQ(wm->primary_button_down().value_or(false), true);
  ASSERT_TRUE(session->run("xdotool", {"mouseup", "1", "mousedown", "2"}));
  EXPECT_EQ(wm->primary_button_down().value_or(true), false);
  ASSERT_TRUE(session->run("xdotool", {"mouseup", "2"}));
}

TEST_F(WindowManagerTest, KeepOnTopAndRestackingBelowAnotherWindow) {
  auto floating = panel("floating");
  auto ordinary = panel("ordinary");
  ASSERT_TRUE(floating && ordinary);

  ASSERT_TRUE(wm->set_keep_on_top(*floating, true));
  ASSERT_TRUE(
      eventually(seconds(20), [&] { return wm->window_states(*floating).value_or(platform::WindowStates{}).above; }));
  ASSERT_TRUE(eventually(seconds(20), [&] { return place_in_stack(*floating) > place_in_stack(*ordinary); }));

  // Stepping back: out of the kept-on-top layer, then directly below the ordinary window.
  ASSERT_TRUE(wm->set_keep_on_top(*floating, false));
  ASSERT_TRUE(wm->restack_below(*floating, *ordinary));
  ASSERT_TRUE(eventually(seconds(20), [&] {
    return !wm->window_states(*floating).value_or(platform::WindowStates{.above = true}).above &&
           place_in_stack(*floating) < place_in_stack(*ordinary);
  }));

  ASSERT_TRUE(wm->set_keep_on_top(*floating, true));
  ASSERT_TRUE(wm->raise_on_top(*floating));
  ASSERT_TRUE(eventually(seconds(20), [&] { return place_in_stack(*floating) > place_in_stack(*ordinary); }));

  ASSERT_TRUE(session->run("xdotool", {"windowminimize", std::to_string(*ordinary)}));
  ASSERT_TRUE(
      eventually(seconds(20), [&] { return wm->window_states(*ordinary).value_or(platform::WindowStates{}).hidden; }));
}

}  // namespace
}  // namespace tavro::testing

int main(int argc, char** argv) { return tavro::testing::desktop_test_main(argc, argv, tavro::testing::session); }
