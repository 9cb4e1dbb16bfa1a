#include "assist/camera/camera_commands.h"

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "assist/camera/camera_worker_writer.h"
#include "base/thread.h"
#include "camera/frame_layout.h"
#include "camera/worker.h"
#include "core/app.h"
#include "core/state/app_state.h"
#include "core/testing/test_app.h"
#include "platform/fake/fake_loopback_camera.h"
#include "platform/fake/fake_webcams.h"

// The camera paints its captions with Pango: fontconfig keeps some of what it read for the caption font's set
// past the set's end; the assists' runs over the real engine create ONNX Runtime's environment, which keeps a
// few bytes it never frees. Only leaks inside those libraries are let through (this program's one list for the
// leak checker).
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libonnxruntime.so\n"; }

namespace tavro::app::assist {
namespace {

bool camera_thread_live() {
  const auto names = base::live_thread_names();
  return std::ranges::count(names, std::string("tavro-camera")) > 0;
}

std::size_t camera_threads() {
  const auto names = base::live_thread_names();
  return static_cast<std::size_t>(std::ranges::count(names, std::string("tavro-camera")));
}

// The real worker over the fakes, on the real clock (nothing here waits for a timer to be checked).
struct CameraRig {
  explicit CameraRig(bool device = true) {
    if (device) loopback.add_node("/dev/video7", std::string(camera::kCameraLabel));
  }

  CameraServices services() {
    return {
        .support = [this](const core::App&) { return support; },
        .set_up = [this](const core::App&) { return set_up_answer; },
        .start = [this](const core::App&,
                        CameraStart request) -> std::expected<std::shared_ptr<CameraWriter>, std::string> {
          starts.push_back(request);
          auto handle = camera::camera_start({base::system_clock(), loopback, webcams}, std::move(request.webcam),
                                             request.look, std::nullopt);
          if (!handle) return std::unexpected(std::move(handle.error()));
          return std::make_shared<CameraWorkerWriter>(std::move(*handle));
        },
    };
  }

  core::App& app_with(bool camera_on, std::string webcam = "") {
    settings::Settings settings = settings::settings_default();
    settings.virtual_camera = camera_on;
    settings.virtual_camera_webcam = std::move(webcam);
    return t.make_with(settings);
  }
  void setting(core::App& app, bool on) {
    app.state().settings.with([on](settings::Settings& s) noexcept { s.virtual_camera = on; });
  }

  core::testing::TestApp t;
  platform::FakeLoopbackCamera loopback;
  platform::FakeWebcams webcams{base::system_clock()};
  std::string support = "ready";
  std::optional<std::string> set_up_answer;
  std::vector<CameraStart> starts;
};

TEST(CameraCommands, TheSettingOffAndNeverStarted) {
  CameraRig rig;
  core::App& app = rig.app_with(false);
  EXPECT_EQ(camera_status_command(app, rig.services()).dump(),
            R"({"enabled":false,"support":"disabled","on":false,"in_use":false,"webcam":null,"no_webcam":false,)"
            R"("error":null})");
  EXPECT_EQ(camera_on_command(app, rig.services())["on"], false);
  EXPECT_TRUE(rig.starts.empty());
  EXPECT_EQ(camera_set_up_command(app, rig.services())["support"], "disabled");
}

TEST(CameraCommands, OnThenOffAndTheSettingTurnedOffWhileOn) {
  CameraRig rig;
  core::App& app = rig.app_with(true, "  usb  ");
  const auto on = camera_on_command(app, rig.services());
  EXPECT_EQ(on["on"], true);
  EXPECT_EQ(on["support"], "ready");
  EXPECT_EQ(on["error"], nullptr);
  ASSERT_EQ(rig.starts.size(), 1u);
  EXPECT_EQ(rig.starts[0].webcam, "  usb  ");  // passed untrimmed
  EXPECT_TRUE(camera_thread_live());
  // On while on starts nothing more.
  EXPECT_EQ(camera_on_command(app, rig.services())["on"], true);
  EXPECT_EQ(rig.starts.size(), 1u);

  // A status answer holding a copy of the writer does not keep the camera alive.
  const std::shared_ptr<CameraWriter> held = camera_state(app.state()).writer.copy();
  rig.setting(app, false);
  EXPECT_EQ(camera_status_command(app, rig.services())["on"], false);
  EXPECT_FALSE(camera_thread_live());  // the worker's thread has ended when the answer comes
  EXPECT_FALSE(held->in_use());

  rig.setting(app, true);
  EXPECT_EQ(camera_on_command(app, rig.services())["on"], true);
  EXPECT_EQ(camera_off_command(app, rig.services())["on"], false);
  EXPECT_FALSE(camera_thread_live());
  // Off with nothing running.
  EXPECT_EQ(camera_off_command(app, rig.services())["on"], false);
}

TEST(CameraCommands, ABlankWebcamChoiceIsNone) {
  CameraRig rig;
  core::App& app = rig.app_with(true, "   ");
  (void)camera_on_command(app, rig.services());
  ASSERT_EQ(rig.starts.size(), 1u);
  EXPECT_EQ(rig.starts[0].webcam, std::nullopt);
  (void)camera_off_command(app, rig.services());
}

TEST(CameraCommands, AFailedStartThenASuccessfulSetUpClearsTheMessage) {
  CameraRig rig(false);
  rig.support = "not-set-up";
  core::App& app = rig.app_with(true);
  const auto failed = camera_on_command(app, rig.services());
  EXPECT_EQ(failed["on"], false);
  EXPECT_EQ(failed["support"], "not-set-up");
  EXPECT_EQ(failed["error"], "open Tavro Camera: no such device (0x00000000)");

  struct SetUpCase {
    std::optional<std::string> answer;
    nlohmann::json error;
  };
  // The helper's failures reach the pages as words of what went wrong, never as its name and exit code.
  for (const SetUpCase& c :
       {SetUpCase{"cancelled", "cancelled"}, SetUpCase{"tavro-camera-setup exit code 2", "set-up: foreign-options"},
        SetUpCase{"tavro-camera-setup exit code 3", "set-up: no-module"},
        SetUpCase{"tavro-camera-setup exit code 4", "set-up: module-busy"},
        SetUpCase{"tavro-camera-setup exit code 5", "set-up: load-failed"},
        SetUpCase{"tavro-camera-setup exit code 6", "set-up: no-camera"},
        SetUpCase{"tavro-camera-setup exit code 1", "set-up: other"},
        SetUpCase{"tavro-camera-setup exit code 5x", "set-up: other"},
        SetUpCase{"tavro-camera-setup did not finish", "set-up: unfinished"}, SetUpCase{"missing", "set-up: missing"},
        SetUpCase{std::nullopt, nullptr}}) {
    rig.set_up_answer = c.answer;
    EXPECT_EQ(camera_set_up_command(app, rig.services())["error"], c.error);
  }
}

TEST(CameraCommands, TwoOnAtOnceLeaveOneCamera) {
  CameraRig rig;
  core::App& app = rig.app_with(true);
  const CameraServices services = rig.services();
  std::thread first([&] { (void)camera_on_command(app, services); });
  std::thread second([&] { (void)camera_on_command(app, services); });
  first.join();
  second.join();
  EXPECT_EQ(rig.starts.size(), 1u);
  EXPECT_EQ(camera_threads(), 1u);
  (void)camera_off_command(app, services);
  EXPECT_EQ(camera_threads(), 0u);
}

}  // namespace
}  // namespace tavro::app::assist
