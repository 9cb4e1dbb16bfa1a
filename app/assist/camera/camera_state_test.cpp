/*
 * Checks the status object, the stop and the window hook against writers put straight into the
 * camera's slot, so no worker thread or device takes part. The fixture gives its tests a fresh App
 * with default settings; the hook test builds its own, because the hooks have to be in place
 * first.
 */
#include "assist/camera/camera_state.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assist/testing/fake_camera_writer.h"
#include "core/app.h"
#include "core/testing/test_app.h"
#include "core/window_actions/window_open.h"
#include "settings/record.h"

namespace tavro::app::assist {
namespace {

using core::testing::TestApp;

struct CameraStateTest : ::testing::Test {
  // t is declared before app and so is constructed first, which this initializer relies on; the
  // reference lasts as long as the fixture.
  CameraStateTest() : app(t.make_with(settings::settings_default())) {}
  TestApp t;
  core::App& app;
};

TEST_F(CameraStateTest, CameraStatusWithoutAWriter) {
  EXPECT_FALSE(camera_running(app.state()));
  EXPECT_EQ(camera_status(app.state(), false, "ready").dump(),
            R"({"enabled":false,"support":"disabled","on":false,"in_use":false,"webcam":null,"no_webcam":false,)"
            R"("error":null})");
  // A message needs no writer: the status shows it as "error" while "on" is still false.
  camera_message_set(app.state(), "busy");
  EXPECT_EQ(camera_status(app.state(), true, "unsupported").dump(),
            R"({"enabled":true,"support":"unsupported","on":false,"in_use":false,"webcam":null,"no_webcam":false,)"
            R"("error":"busy"})");
}

// Gives fixed answers and keeps the inherited stop(), which does nothing, so it suits status
// checks but cannot show whether a stop came.
struct PaintingWriter final : CameraWriter {
  bool in_use() const override { return true; }
  bool no_webcam() const override { return false; }
  std::optional<std::string> webcam() const override { return "Cam"; }
  void show_caption(const std::string& text) override { painted.push_back(text); }
  void clear_caption() override { painted.emplace_back("<clear>"); }
  std::vector<std::string> painted;
};

TEST_F(CameraStateTest, ARunningWritersWebcamShowsInTheStatus) {
  camera_state(app.state()).writer.replace(std::make_shared<PaintingWriter>());
  EXPECT_TRUE(camera_running(app.state()));
  EXPECT_EQ(camera_status(app.state(), true, "ready")["webcam"], "Cam");
  EXPECT_EQ(camera_status(app.state(), true, "ready")["in_use"], true);
}

TEST_F(CameraStateTest, StoppingTheCameraStopsItOnce) {
  camera_stop(app.state());  // no camera: nothing
  int camera_stops = 0;
  camera_state(app.state()).writer.replace(std::make_shared<testing::FakeCameraWriter>(camera_stops));
  // A status answer still holding the writer does not keep the camera running past the window's end.
  const std::shared_ptr<CameraWriter> held = camera_state(app.state()).writer.copy();
  // held still owns the writer, so the count of 1 comes from the stop call and not from the
  // writer's destruction.
  camera_stop(app.state());
  EXPECT_EQ(camera_stops, 1);
  EXPECT_FALSE(camera_running(app.state()));
  // The slot is already empty, so this call reaches no writer and the count stays at 1.
  camera_stop(app.state());
  EXPECT_EQ(camera_stops, 1);
}

// Through the camera's hooks, closing the "speak" window stops a running camera; other windows leave it on.
TEST(CameraHooks, TheSpeakWindowsEndStopsTheCamera) {
  TestApp t;
  // Must come before make_with, so that the App is made with the hook already in t.assist.
  camera_hooks_add(t.assist);
  core::App& app = t.make_with(settings::settings_default());
  struct Row {
    const char* label;
    bool ends;
  };
  for (const Row row : {Row{"room", false}, Row{"settings", false}, Row{"speak", true}}) {
    int stops = 0;
    camera_state(app.state()).writer.replace(std::make_shared<testing::FakeCameraWriter>(stops));
    ASSERT_TRUE(core::create_with(app, row.label, true, {}));
    ASSERT_TRUE(t.windows.destroy(row.label));
    // Runs what the window's end has queued before the counts are read.
    t.tasks.run_all();
    EXPECT_EQ(stops, row.ends ? 1 : 0) << row.label;
    EXPECT_EQ(camera_running(app.state()), !row.ends) << row.label;
    // After "room" and "settings" the writer is still in the slot; letting it go here ends it
    // while the stops it counts into still exists.
    camera_state(app.state()).writer.replace(nullptr);
  }
}

}  // namespace
}  // namespace tavro::app::assist
