/*
 * Checks the state word against small file trees built in a temporary folder, so the machine's own
 * modules and devices play no part. Each case arranges a fresh tree, then compares the word that
 * comes back. A second test covers finding the helper through a link to the program.
 */
#include "camera/setup/install_state.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "camera/source/registration.h"

namespace tavro::camera {
namespace {

namespace fs = std::filesystem;

// Being non-empty, this is used as given, and the running kernel's release is not asked for.
constexpr const char* kRelease = "6.1.0-test-amd64";

// A throwaway system root with a program beside it. `folder` must stay the first member, since
// `root` and `program` are built from its path during initialisation. The program lies outside
// `root`, so the helper's presence is set independently of the system tree.
struct SetupRoot {
  base::testing::TempFolder folder{"tavro-camera-setup-state"};
  fs::path root = folder.path() / "root";
  fs::path program = folder.path() / "bin" / "tavro";

  SetupRoot() {
    fs::create_directories(root);
    // The program has to exist: resolving its path fails otherwise, and every case that expects
    // the helper would get "missing".
    folder.file("bin/tavro", "program");
  }
  // `relative` must not start with a slash, because joining an absolute path would discard `root`
  // and write to the real system.
  void put(const fs::path& relative, std::string_view text) {
    fs::create_directories((root / relative).parent_path());
    base::testing::write_text(root / relative, text);
  }
  void module_installed() {
    put(fs::path("lib/modules") / kRelease / "modules.dep",
        "kernel/drivers/media/v4l2loopback.ko.xz: kernel/drivers/media/videodev.ko.xz\n");
  }
  void module_loaded() { fs::create_directories(root / "sys/module/v4l2loopback"); }
  void helper() { base::testing::write_text(program.parent_path() / "tavro-camera-setup", "#!/bin/sh\n"); }
  void device(std::string_view label) { put("sys/class/video4linux/video7/name", std::string(label) + "\n"); }
  void options(std::string_view text) { put(kCameraOptionsPath, text); }
  std::string_view state() const {
    return camera_install_state({.root = root, .program = program, .release = kRelease});
  }
};

TEST(CameraInstallState, FollowsTheModuleTheRegistrationTheDeviceAndTheHelper) {
  struct Case {
    const char* name;
    std::function<void(SetupRoot&)> arrange;
    std::string_view want;
  };
  // Same length as the right text, so only comparing the contents can tell them apart.
  const std::string one_byte_off = [] {
    std::string text(kCameraModuleOptions);
    text.back() = ' ';
    return text;
  }();
  const std::vector<Case> cases = {
      {"no module at all",
       [](SetupRoot& r) {
         r.helper();
         r.options(kCameraModuleOptions);
       },
       kSetupUnsupported},
      {"a module for another kernel",
       [](SetupRoot& r) {
         // The list lies under 5.10.0-old while the state is asked for 6.1.0-test-amd64, so it
         // does not count.
         r.put("lib/modules/5.10.0-old/modules.dep", "v4l2loopback.ko: \n");
         r.helper();
       },
       kSetupUnsupported},
      {"a module list without ours",
       [](SetupRoot& r) { r.put(fs::path("lib/modules") / kRelease / "modules.dep", "kernel/snd.ko:\n"); },
       kSetupUnsupported},
      {"installed, nothing set up, the helper there",
       [](SetupRoot& r) {
         r.module_installed();
         r.helper();
       },
       kSetupNotSetUp},
      {"loaded, nothing set up, no helper", [](SetupRoot& r) { r.module_loaded(); }, kSetupMissing},
      {"options one byte different",
       [&](SetupRoot& r) {
         r.module_installed();
         r.helper();
         r.options(one_byte_off);
         // The device alone would give "ready"; the differing options are checked first and win.
         r.device("Tavro Camera");
       },
       kSetupOutdated},
      {"registered with our device",
       [](SetupRoot& r) {
         r.module_loaded();
         r.options(kCameraModuleOptions);
         r.device("Tavro Camera");
       },
       kSetupReady},
      {"our device without the options file",
       [](SetupRoot& r) {
         r.module_loaded();
         // Neither the options file nor the helper is needed once the device exists.
         r.device("Tavro Camera");
       },
       kSetupReady},
      {"another program's device only",
       [](SetupRoot& r) {
         r.module_loaded();
         r.helper();
         r.device("OBS Virtual Camera");
       },
       kSetupNotSetUp},
      {"a folder named like the options file",
       [](SetupRoot& r) {
         r.module_installed();
         r.helper();
         fs::create_directories(r.root / kCameraOptionsPath);
       },
       kSetupNotSetUp},
      {"a huge options file counts as none",
       [](SetupRoot& r) {
         r.module_installed();
         r.helper();
         // 4097 bytes, one over the limit. If they were read they would differ and give
         // "outdated"; being too large, the file is ignored, and with no device the helper
         // decides.
         r.options(std::string(kOptionsReadLimit + 1, 'x'));
       },
       kSetupNotSetUp},
      {"a folder named like the helper",
       [](SetupRoot& r) {
         r.module_installed();
         fs::create_directories(r.program.parent_path() / "tavro-camera-setup");
       },
       kSetupMissing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new root for each case, so no files carry over from the one before.
    SetupRoot root;
    c.arrange(root);
    EXPECT_EQ(root.state(), c.want);
  }
}

TEST(CameraSourcePath, IsTheHelperBesideTheProgramFollowingItsLink) {
  SetupRoot root;
  root.helper();
  const fs::path link = root.folder.path() / "tavro-link";
  fs::create_symlink(root.program, link);
  // The expected folder is made canonical too, as the temporary folder may itself be reached
  // through a link.
  EXPECT_EQ(camera_source_path(link), fs::canonical(root.program.parent_path()) / "tavro-camera-setup");
  EXPECT_EQ(camera_source_path(root.folder.path() / "missing"), std::nullopt);
  // Whether a helper lies beside the test program depends on the build, so both outcomes pass.
  EXPECT_TRUE(camera_source_path("/proc/self/exe") == std::nullopt ||
              camera_source_path("/proc/self/exe")->filename() == "tavro-camera-setup");
}

}  // namespace
}  // namespace tavro::camera
