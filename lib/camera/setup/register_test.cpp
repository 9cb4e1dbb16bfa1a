#include "camera/setup/register.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"

namespace tavro::camera {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A pkexec stand-in: records its arguments, then does what the file "do" says: an exit code, "crash" or
// "stall".
constexpr std::string_view kFakePkexec = R"sh(#!/bin/sh
here="$(dirname "$0")"
printf '%s\n' "$@" > "$here/args"
what="$(cat "$here/do")"
case "$what" in
  crash) kill -9 $$ ;;
  stall) exec sleep 5 ;;
  *) exit "$what" ;;
esac
)sh";

struct HelperRig {
  base::testing::TempFolder folder{"tavro-camera-register"};
  base::ManualClock clock;
  fs::path helper = folder.file("app/tavro-camera-setup", "#!/bin/sh\n");
  fs::path pkexec = folder.file("fake/pkexec", kFakePkexec);

  HelperRig() {
    fs::permissions(pkexec, fs::perms::owner_all);
    fs::permissions(folder.path() / "app", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                               fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(helper, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  }
  // The run's limit on the manual clock. The clock moves as fast as the run waits on it, so two minutes pass in
  // a moment of real time: a test that waits for the fake's own end gives it longer, or a busy machine's shell
  // would not get to its first line in time.
  std::chrono::milliseconds limit = kHelperLimit;
  HelperRunner runner() { return {.clock = clock, .pkexec = pkexec.string(), .limit = limit}; }
  void answer(std::string_view what) { folder.file("fake/do", what); }
  bool started() const { return fs::exists(folder.path() / "fake/args"); }

  // run: camera_set_up_run on a thread while the clock moves in steps; answers its text.
  std::optional<std::string> run(std::optional<fs::path> which) {
    std::optional<std::string> answer;
    std::atomic<bool> done{false};
    std::thread runner_thread([&] {
      answer = camera_set_up_run(which, runner());
      done.store(true);
    });
    while (!done.load() && clock.step(1s, [&] { return done.load(); })) {
    }
    runner_thread.join();
    return answer;
  }
};

TEST(CameraSetUpRun, AnswersByThePkexecOutcome) {
  struct Case {
    std::string_view what;
    std::optional<std::string> want;
  };
  const std::vector<Case> cases = {
      {"0", std::nullopt},
      {"126", "cancelled"},
      {"5", "tavro-camera-setup exit code 5"},
      {"127", "tavro-camera-setup exit code 127"},
      {"crash", "tavro-camera-setup did not finish"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what));
    HelperRig rig;
    rig.limit = std::chrono::hours(24 * 7);
    rig.answer(c.what);
    EXPECT_EQ(rig.run(rig.helper), c.want);
    // The command line is the helper's absolute path and the one word.
    EXPECT_EQ(base::testing::read_text(rig.folder.path() / "fake/args"), rig.helper.string() + "\nregister\n");
  }
}

TEST(CameraSetUpRun, AHelperStillRunningAfterTwoMinutesIsLeftAndDidNotFinish) {
  HelperRig rig;
  rig.answer("stall");
  const base::SteadyTime from = rig.clock.now();
  EXPECT_EQ(rig.run(rig.helper), "tavro-camera-setup did not finish");
  EXPECT_GE(rig.clock.now() - from, kHelperLimit);
  EXPECT_LT(rig.clock.now() - from, kHelperLimit + 1s);
}

TEST(CameraSetUpRun, StartsNothingWithoutAHelperOrOneOthersCanChange) {
  {
    HelperRig rig;
    rig.answer("0");
    EXPECT_EQ(rig.run(std::nullopt), "missing");
    EXPECT_FALSE(rig.started());
  }
  {
    HelperRig rig;
    rig.answer("0");
    fs::permissions(rig.helper, fs::perms::others_write, fs::perm_options::add);
    EXPECT_EQ(rig.run(rig.helper), "the camera helper can be changed by other users");
    EXPECT_FALSE(rig.started());
  }
  {
    HelperRig rig;
    rig.answer("0");
    fs::permissions(rig.folder.path() / "app", fs::perms::group_write, fs::perm_options::add);
    EXPECT_EQ(rig.run(rig.helper), "the camera helper can be changed by other users");
    EXPECT_FALSE(rig.started());
  }
}

TEST(CameraSetUpRun, NoPkexecMeansTheHelperDidNotStart) {
  HelperRig rig;
  HelperRunner runner{.clock = rig.clock, .pkexec = (rig.folder.path() / "no-such-pkexec").string()};
  EXPECT_EQ(helper_run(rig.helper, runner), "tavro-camera-setup did not start");
}

}  // namespace
}  // namespace tavro::camera
