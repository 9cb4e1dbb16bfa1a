// The viewing band of the real program on a private desktop with a taskbar: docked above the taskbar, over
// the whole screen while another program's window fills it, and above the taskbar again once that window goes.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/linux/x11_window_manager.h"
#include "test_paths.h"
#include "tests/ui/program_test_support.h"
#include "tests/ui/x_session.h"

namespace tavro::testing {
namespace {

namespace fs = std::filesystem;
using platform::WindowId;
using platform::WmRect;
using std::chrono::milliseconds;
using std::chrono::seconds;

// A loaded machine, under the sanitizers or beside a full parallel run, can take this long to show a window.
constexpr auto kWindowWait = seconds(60);
constexpr int kTaskbar = 40;

class ViewingBandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = XSession::start();
    ASSERT_TRUE(started) << started.error().message;
    session = std::move(*started);
    env_apply({{"DISPLAY", session->display()}});
    auto made = platform::x11_window_manager();
    ASSERT_TRUE(made) << made.error().message;
    wm = std::move(*made);
    auto desktop_size = wm->desktop_size();
    ASSERT_TRUE(desktop_size);
    desktop = *desktop_size;
  }

  // client: another program's window, tavro_x_panel NAME ARGS..., once it shows; its run is kept in `runs`.
  std::optional<WindowId> client(const std::string& name, const std::vector<std::string>& args) {
    std::vector<std::string> all = {name};
    all.insert(all.end(), args.begin(), args.end());
    auto run = session->launch(TAVRO_X_PANEL, all);
    EXPECT_TRUE(run) << run.error().message;
    if (!run) return std::nullopt;
    runs.push_back(std::move(*run));
    const auto found = session->wait_for_window(name, kWindowWait);
    if (!found) return std::nullopt;
    return static_cast<WindowId>(std::stoul(*found));
  }

  std::optional<WmRect> rect_of(WindowId window) {
    auto rect = wm->window_rect(window);
    return rect ? std::optional<WmRect>(*rect) : std::nullopt;
  }

  // band_bottom_at: the band spans the screen's width and its lower edge is at `bottom`.
  bool band_bottom_at(WindowId band, int bottom) {
    const auto rect = rect_of(band);
    return rect && rect->x == 0 && rect->width == desktop.width && rect->y + rect->height == bottom;
  }

  std::string band_said(WindowId band) {
    const auto rect = rect_of(band);
    if (!rect) return "the band's place cannot be read";
    return session->run("xprop", {"-id", std::to_string(band), "WM_NORMAL_HINTS", "_NET_WM_STATE"}).value_or("") +
           "band at " + std::to_string(rect->x) + "," + std::to_string(rect->y) + " " + std::to_string(rect->width) +
           "x" + std::to_string(rect->height) + " on a desktop of " + std::to_string(desktop.width) + "x" +
           std::to_string(desktop.height);
  }

  void screenshot(const std::string& suffix) {
    ASSERT_TRUE(session->screenshot(TAVRO_X_SHOT, log_folder() / (test_name() + suffix + ".png")));
  }

  std::unique_ptr<XSession> session;
  std::unique_ptr<platform::WindowManager> wm;
  WmRect desktop;
  std::vector<ProgramRun> runs;
};

TEST_F(ViewingBandTest, AFullScreenWindowBringsTheBandOverTheWholeScreenUntilItGoes) {
  ASSERT_TRUE(client("taskbar", {"bottom", std::to_string(kTaskbar)}));
  ASSERT_TRUE(eventually(kWindowWait, [&] {
    auto area = wm->work_area();
    return area && area->height == desktop.height - kTaskbar;
  }));

  fs::create_directories(session->config_home() / "tavro");
  std::ofstream(session->config_home() / "tavro" / "config.json") << R"({"profile": "viewing"})";
  const fs::path log = log_folder() / (test_name() + ".log");
  auto launched = session->launch(TAVRO_PROGRAM, {}, {}, log);
  ASSERT_TRUE(launched) << launched.error().message;
  ProgramRun tavro = std::move(*launched);
  // The first window can be up before the keys are grabbed: a press before that reaches only the focused window.
  ASSERT_TRUE(tavro.wait_for_error_line("shortcuts: the global keys are held", kWindowWait)) << tavro.errors();
  ASSERT_TRUE(session->run("xdotool", {"key", "ctrl+shift+9"}));  // listen: the band comes up
  const auto shown = session->wait_for_window("Tavro", kWindowWait);
  ASSERT_TRUE(shown) << tavro.errors();
  const auto band = static_cast<WindowId>(std::stoul(*shown));
  EXPECT_TRUE(eventually(kWindowWait, [&] { return band_bottom_at(band, desktop.height - kTaskbar); }))
      << band_said(band);
  screenshot("-above-taskbar");

  // A video player goes full screen on the band's screen: within a few of the band's looks the band covers the
  // whole screen's bottom, the taskbar's place included, and stays kept on top. (openbox stacks the focused
  // full-screen window in a layer of its own above kept-on-top ones, so the screenshot shows the video.)
  const auto video = client("video", {"fullscreen"});
  ASSERT_TRUE(video);
  ASSERT_TRUE(eventually(kWindowWait, [&] {
    auto states = wm->window_states(*video);
    return states && states->fullscreen;
  }));
  EXPECT_TRUE(eventually(kWindowWait, [&] { return band_bottom_at(band, desktop.height); })) << band_said(band);
  EXPECT_TRUE(wm->window_states(band).value_or(platform::WindowStates{}).above);  // kept on top while watching
  screenshot("-over-video");

  // The video ends: the band goes back above the taskbar.
  runs.pop_back();
  EXPECT_TRUE(eventually(kWindowWait, [&] { return band_bottom_at(band, desktop.height - kTaskbar); }))
      << band_said(band);
  screenshot("-video-gone");
  EXPECT_TRUE(tavro.running()) << tavro.errors();
}

}  // namespace
}  // namespace tavro::testing
