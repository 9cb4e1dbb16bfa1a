/*
 * Runs camera_register, camera_unregister and the check on a throwaway root folder, so the
 * machine's own configuration and kernel modules are left alone. A shell script written by the
 * fixture takes modprobe's place: marker files in the control folder choose how it behaves, and
 * its log shows which commands ran and in what order. The script labels its device from the
 * installed options file, so a camera found after loading also proves that the options were
 * written first. Files stay between the steps of a test, so later steps build on earlier ones.
 */
#include "camera/source/registration.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"

namespace tavro::camera {
namespace {

namespace fs = std::filesystem;
using base::testing::read_text;
using base::testing::write_text;
using namespace std::chrono_literals;

// A system of our own: a root with the configuration folders and a kernel's module list, and a modprobe that
// behaves as the control folder's marker files say, logs its arguments and makes the device of the installed
// options' label.
struct RegistrationFixture : ::testing::Test {
  base::testing::TempFolder folder{"tavro-camera-setup"};
  fs::path root = folder / "root";
  fs::path control = folder / "control";
  CameraSystem system;

  void SetUp() override {
    for (const char* part : {"etc/modprobe.d", "etc/modules-load.d", "lib/modules/6.1.0-test"}) {
      fs::create_directories(root / part);
    }
    fs::create_directories(control);
    // Only the part before each colon is matched by file name: the second line gives
    // "v4l2loopback.ko" and counts as installed, while videodev alone does not.
    write_text(root / "lib/modules/6.1.0-test/modules.dep",
               "kernel/drivers/media/v4l2-core/videodev.ko.xz:\n"
               "updates/dkms/v4l2loopback.ko: kernel/drivers/media/v4l2-core/videodev.ko.xz\n");
    const fs::path modprobe = folder / "modprobe";
    // The arguments are logged before any marker is looked at, so a run that fails or hangs still
    // leaves its line. "busy" affects only unloading; "fail" and "no-node" affect only loading,
    // and "no-node" exits 0 with the module loaded but no device made.
    write_text(modprobe,
               "#!/bin/sh\n"
               "ctl='" +
                   control.string() +
                   "'\n"
                   "root='" +
                   root.string() +
                   "'\n"
                   R"sh(echo "$*" >> "$ctl/log"
if [ -f "$ctl/talk" ]; then echo talking; echo talking >&2; fi
if [ -f "$ctl/hang" ]; then exec sleep 60; fi
if [ "$1" = "-r" ]; then
  [ -f "$ctl/busy" ] && exit 1
  rm -rf "$root/sys/module/v4l2loopback" "$root/sys/class/video4linux" "$root/sys/devices/virtual/video4linux"
  exit 0
fi
[ -f "$ctl/fail" ] && exit 1
mkdir -p "$root/sys/module/v4l2loopback"
echo 0 > "$root/sys/module/v4l2loopback/refcnt"
[ -f "$ctl/no-node" ] && exit 0
label=$(sed -n 's/.*card_label="\([^"]*\)".*/\1/p' "$root/etc/modprobe.d/tavro-camera.conf")
mkdir -p "$root/sys/class/video4linux/video9" "$root/sys/devices/virtual/video4linux/video9"
echo "$label" > "$root/sys/class/video4linux/video9/name"
echo "$label" > "$root/sys/devices/virtual/video4linux/video9/name"
)sh");
    fs::permissions(modprobe, fs::perms::owner_all);
    // With a wait of 0 ms the deadline is already reached at the first look: the device is either
    // there when modprobe returns or the answer is kSetupNoCamera, with no sleeping.
    system = {.root = root,
              .release = "6.1.0-test",
              .modprobe = modprobe,
              .camera_wait = 0ms,
              .command_limit = 20s,
              .clock = nullptr};
  }

  // The script tests only whether the marker exists, so its content can stay empty.
  void mark(const char* name) { write_text(control / name, ""); }
  // Without a modprobe run there is no log file; the tests that expect "" rely on read_text
  // answering that for a missing file.
  std::string log() { return read_text(control / "log"); }
  std::string options() { return read_text(root / kCameraOptionsPath); }
  std::string load() { return read_text(root / kCameraLoadPath); }
  // A module running already, with one device of `label`.
  void loaded_with(const std::string& label, const char* users = "0") {
    fs::create_directories(root / "sys/module/v4l2loopback");
    write_text(root / "sys/module/v4l2loopback/refcnt", users);
    // Both places are needed: camera_device_present looks under sys/class, while
    // only_ours_and_idle walks sys/devices/virtual before an unload.
    for (const char* place : {"sys/class/video4linux/video3", "sys/devices/virtual/video4linux/video3"}) {
      fs::create_directories(root / place);
      write_text(root / place / "name", label + "\n");
    }
  }
  // A rewrite goes through a new file renamed over the old one, so it shows as a different inode
  // even when the bytes are equal. 0 stands for a missing file.
  ino_t inode(const fs::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
  }
};

TEST_F(RegistrationFixture, RegisterWritesBothFilesLoadsTheModuleAndFindsTheCamera) {
  EXPECT_EQ(camera_register(system), kSetupDone);
  EXPECT_EQ(options(), "options v4l2loopback devices=1 card_label=\"Tavro Camera\" exclusive_caps=1\n");
  EXPECT_EQ(load(), "v4l2loopback\n");
  EXPECT_EQ(fs::status(root / kCameraOptionsPath).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(log(), "v4l2loopback\n");
  EXPECT_TRUE(camera_registration_current(root));

  // Again: the same bytes, the files not rewritten.
  const ino_t before = inode(root / kCameraOptionsPath);
  // The device from the first run is still there, so this run loads again without unloading first.
  EXPECT_EQ(camera_register(system), kSetupDone);
  EXPECT_EQ(inode(root / kCameraOptionsPath), before);
  EXPECT_EQ(options(), kCameraModuleOptions);
}

TEST_F(RegistrationFixture, AFileWithOtherBytesALinkOrAFolderInItsPlace) {
  write_text(root / kCameraOptionsPath,
             "options v4l2loopback devices=1 card_label=\"Tavro Camera\" exclusive_caps=0\n");
  // holds_exactly looks at the link itself, finds no regular file, and so has put_file write a
  // real one over it.
  fs::create_symlink(folder / "elsewhere", root / kCameraLoadPath);  // dangling
  EXPECT_FALSE(camera_registration_current(root));
  EXPECT_EQ(camera_register(system), kSetupDone);
  EXPECT_EQ(options(), kCameraModuleOptions);
  EXPECT_FALSE(fs::is_symlink(root / kCameraLoadPath));
  EXPECT_EQ(load(), kCameraModuleLoad);
  EXPECT_FALSE(fs::exists(folder / "elsewhere"));  // the link was replaced, not followed

  fs::remove(root / kCameraOptionsPath);
  // A file cannot be renamed over a folder, so the write fails and registration stops before any
  // modprobe.
  fs::create_directories(root / kCameraOptionsPath / "inside");
  EXPECT_EQ(camera_register(system), kSetupFailed);
  EXPECT_TRUE(fs::is_directory(root / kCameraOptionsPath));
  for (const auto& entry : fs::directory_iterator(root / "etc/modprobe.d")) {
    EXPECT_EQ(entry.path().filename(), "tavro-camera.conf");  // no half-written file beside it
  }
}

TEST_F(RegistrationFixture, RegisterRefusesAnotherProgramsCameraAndAMissingModule) {
  // The line is split into words, so the leading and doubled blanks do not hide it; the comment
  // line above it starts with "#" and does not match.
  write_text(root / "etc/modprobe.d/obs.conf", "# the studio's camera\n  options  v4l2loopback devices=2\n");
  write_text(root / "etc/modprobe.d/other.conf", "options snd-hda-intel model=auto\n");
  EXPECT_EQ(camera_register(system), kSetupForeignOptions);
  EXPECT_FALSE(fs::exists(root / kCameraOptionsPath));
  EXPECT_FALSE(fs::exists(root / kCameraLoadPath));
  EXPECT_EQ(log(), "");

  // With obs.conf gone, other.conf remains and must not count as foreign, since its options are
  // for another module. The answer therefore moves on to the next check, kSetupNoModule.
  fs::remove(root / "etc/modprobe.d/obs.conf");
  write_text(root / "lib/modules/6.1.0-test/modules.dep", "kernel/drivers/media/v4l2-core/videodev.ko.xz:\n");
  EXPECT_EQ(camera_register(system), kSetupNoModule);
  EXPECT_FALSE(fs::exists(root / kCameraOptionsPath));
  system.release = "../../etc";  // never a path
  EXPECT_EQ(camera_register(system), kSetupNoModule);
}

// What modprobe does, and the code each outcome ends in.
TEST_F(RegistrationFixture, TheModulesLoadingAndItsFailures) {
  struct Case {
    const char* what;
    std::vector<const char*> marks;
    const char* loaded_label;  // a module already running with this device; none: not loaded
    int code;
    const char* log;
  };
  // Loading runs even when our device is already there. A module with another label is unloaded
  // first, which gives two log lines; when that unload fails, no load follows.
  const std::vector<Case> cases = {
      {"loaded with our device", {}, "Tavro Camera", kSetupDone, "v4l2loopback\n"},
      {"loaded without our device", {}, "Dummy video device", kSetupDone, "-r v4l2loopback\nv4l2loopback\n"},
      {"busy", {"busy"}, "Dummy video device", kSetupUnloadBusy, "-r v4l2loopback\n"},
      {"loading fails", {"fail"}, nullptr, kSetupLoadFailed, "v4l2loopback\n"},
      {"no device in time", {"no-node"}, nullptr, kSetupNoCamera, "v4l2loopback\n"},
      {"modprobe talks", {"talk"}, nullptr, kSetupDone, "v4l2loopback\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the module, its devices, the markers and the log of the previous case. The two
    // configuration files are kept, and put_file leaves them as they are.
    fs::remove_all(root / "sys");
    fs::remove_all(control);
    fs::create_directories(control);
    for (const char* name : c.marks) mark(name);
    if (c.loaded_label) loaded_with(c.loaded_label);
    EXPECT_EQ(camera_register(system), c.code);
    EXPECT_EQ(log(), c.log);
    EXPECT_EQ(options(), kCameraModuleOptions);  // the files stay: the next boot has the camera
  }
}

TEST_F(RegistrationFixture, AModprobeThatHangsIsBoundedAndKilled) {
  mark("hang");
  // The script would sleep for 60 s; at 300 ms modprobe() gives up waiting, kills it and reports
  // failure, which camera_register turns into kSetupLoadFailed.
  system.command_limit = 300ms;
  EXPECT_EQ(camera_register(system), kSetupLoadFailed);
}

TEST_F(RegistrationFixture, UnregisterRemovesTheFilesAndUnloadsOnlyAnIdleModuleOfOurs) {
  // Removing a missing file is no error, and without the module's sysfs folder no unload is tried.
  EXPECT_EQ(camera_unregister(system), kSetupDone);  // nothing registered
  EXPECT_EQ(log(), "");

  ASSERT_EQ(camera_register(system), kSetupDone);
  // The registration logged its own load; without this the empty log expected below would not show
  // that unregistering ran nothing.
  fs::remove(control / "log");
  write_text(root / "sys/module/v4l2loopback/refcnt", "1\n");  // an application has the camera open
  EXPECT_EQ(camera_unregister(system), kSetupDone);
  EXPECT_FALSE(fs::exists(root / kCameraOptionsPath));
  EXPECT_FALSE(fs::exists(root / kCameraLoadPath));
  EXPECT_EQ(log(), "");

  // Adds a second device beside the one registered above and sets the users back to 0, so the
  // foreign label alone is what prevents the unload.
  loaded_with("Another Camera");
  EXPECT_EQ(camera_unregister(system), kSetupDone);
  EXPECT_EQ(log(), "");

  fs::remove_all(root / "sys");
  loaded_with("Tavro Camera");
  mark("busy");  // its failure is ignored
  EXPECT_EQ(camera_unregister(system), kSetupDone);
  EXPECT_EQ(log(), "-r v4l2loopback\n");

  // A folder that is not empty cannot be removed. That failure decides the code, although the load
  // file is already gone.
  fs::create_directories(root / kCameraOptionsPath / "inside");
  EXPECT_EQ(camera_unregister(system), kSetupFailed);
}

TEST_F(RegistrationFixture, CheckComparesTheInstalledOptionsByteForByte) {
  const std::vector<std::string> args = {"check"};
  const auto run = [&] {
    const std::vector<std::string_view> words(args.begin(), args.end());
    return camera_setup_run(words, system);
  };
  EXPECT_EQ(run(), kSetupFailed);  // missing
  write_text(root / kCameraOptionsPath, kCameraModuleOptions);
  EXPECT_EQ(run(), kSetupDone);
  std::string changed(kCameraModuleOptions);
  // Replaces the final newline with a blank: the length stays the same and one byte differs, which
  // is enough to be not current.
  changed.back() = ' ';
  write_text(root / kCameraOptionsPath, changed);
  EXPECT_EQ(run(), kSetupFailed);
  EXPECT_EQ(log(), "");  // check loads nothing
}

TEST(CameraSetupWord, AnyAsciiCaseWithUnicodeBlanksTrimmed) {
  struct Case {
    std::string text;
    std::optional<SetupWord> word;
  };
  // Blanks are trimmed only at the ends, so "re gister" stays two pieces and fails. The bytes c3
  // 89 are a valid letter, not white space, so they remain in front of "check" and it matches no
  // word.
  const std::vector<Case> cases = {
      {"check", SetupWord::Check},
      {"CHECK ", SetupWord::Check},
      {"\u3000 Register\t\n", SetupWord::Register},
      {"unRegister", SetupWord::Unregister},
      {"chec", std::nullopt},
      {"", std::nullopt},
      {"check\xff", std::nullopt},  // invalid UTF-8 counts as empty
      {"\xc3\x89"
       "check",
       std::nullopt},
      {"re gister", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(camera_setup_word(c.text), c.word) << c.text;

  // The root does not exist, but these calls are refused before the system is used. Two words fail
  // by their count, even though each is valid alone.
  const CameraSystem system{.root = "/nonexistent-root"};
  const std::vector<std::string_view> none, two = {"check", "check"}, bogus = {"bogus"};
  EXPECT_EQ(camera_setup_run(none, system), kSetupInvalidWord);
  EXPECT_EQ(camera_setup_run(two, system), kSetupInvalidWord);
  EXPECT_EQ(camera_setup_run(bogus, system), kSetupInvalidWord);
}

}  // namespace
}  // namespace tavro::camera
