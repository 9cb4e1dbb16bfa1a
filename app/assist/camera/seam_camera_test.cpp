// The program's camera under the test seams, over the folder TAVRO_TEST_CAMERA names: the stand-in follows its
// devices.json (a file that does not read adds nothing), the set-up word reads its root/, and a watcher's view
// of the running camera is saved as frame.png. One folder for the whole test program: the stand-in is made once.
#include "assist/camera/seam_camera.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "assist/camera/program_camera.h"
#include "base/testing/temp_folder.h"
#include "camera/source/registration.h"
#include "core/app.h"
#include "core/testing/test_app.h"
#include "fakes/v4l2/folder_kernel.h"
#include "settings/record.h"

namespace tavro::app::assist {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

TEST(SeamCamera, UnsetOrEmptyLeavesTheSystemsCamera) {
  EXPECT_FALSE(seam_camera({}));
  const base::EnvLookup empty = [](std::string_view) { return std::optional<std::string>(""); };
  EXPECT_FALSE(seam_camera(empty));
  EXPECT_FALSE(seam_camera_setup(empty));
}

TEST(SeamCamera, TheFolderStandsForTheSystemAndItsWatcherSeesTheFrames) {
  base::testing::TempFolder folder{"tavro-seam-camera"};
  const fs::path camera = folder.path() / "camera";
  core::testing::TestApp t;
  t.env["TAVRO_TEST_CAMERA"] = camera.string();
  t.env["TAVRO_TEST_CAMERA_SETUP"] = (folder.path() / "pkexec").string();
  settings::Settings settings = settings::settings_default();
  settings.virtual_camera = true;
  core::App& app = t.make_with(settings);
  const CameraServices services = program_camera_services();
  EXPECT_EQ(seam_camera_setup(app.env()), (folder.path() / "pkexec").string());

  // Nothing in the folder: no module, no devices.
  EXPECT_EQ(services.support(app), "unsupported");
  const auto webcams = [&] { return *seam_camera(app.env())->webcams.devices(); };
  EXPECT_TRUE(webcams().empty());
  for (const std::string& text :
       {std::string("not json"), std::string("[]"), std::string(R"({"webcams": [{"number": 99}]})"),
        std::string(R"({"webcams": [{"number": 1, "width": 15}]})"), std::string(R"({"webcams": [7]})"),
        R"({"webcams": [{"number": 1}]})" + std::string(fakes::kDevicesReadLimit, ' ')}) {
    write(camera / "devices.json", text);
    EXPECT_TRUE(webcams().empty()) << text.substr(0, 40);
  }

  // A webcam; the module installed for the kernel; no helper beside this test program.
  write(camera / "devices.json", R"({"webcams": [{"number": 0, "card": "Test Webcam"}]})");
  ASSERT_EQ(webcams().size(), 1u);
  EXPECT_EQ(webcams()[0].name, "Test Webcam");
  write(camera / "root/lib/modules" / camera::kernel_release() / "modules.dep", "updates/dkms/v4l2loopback.ko:\n");
  EXPECT_EQ(services.support(app), "missing");
  EXPECT_EQ(services.set_up(app), "missing");  // nothing is run

  // The module's device comes: ready, also without the options file; the camera starts over the stand-in.
  write(
      camera / "devices.json",
      R"({"webcams": [{"number": 0, "card": "Test Webcam"}], "loopbacks": [{"number": 7, "label": "Tavro Camera"}]})");
  EXPECT_EQ(services.support(app), "ready");
  auto started = services.start(app, {.webcam = "test"});
  ASSERT_TRUE(started) << started.error();
  write(camera / "watching", "");
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  // The webcam is opened once somebody watches, so its name comes a little after "in use".
  const auto seen = [&] { return (*started)->in_use() && (*started)->webcam() && fs::exists(camera / "frame.png"); };
  while (!seen() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE((*started)->in_use());
  EXPECT_EQ((*started)->webcam(), "Test Webcam");
  EXPECT_TRUE(fs::exists(camera / "frame.png"));
  (*started)->stop();
  EXPECT_FALSE((*started)->in_use());
}

}  // namespace
}  // namespace tavro::app::assist
