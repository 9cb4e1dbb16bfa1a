// gpu_build against a stand-in for nvidia-smi: a shell script written into a private folder that is put
// first on the search path.
#include "models/gpu_build.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/log.h"
#include "base/testing/temp_folder.h"

namespace tavro::models {
namespace {

namespace fs = std::filesystem;

const GpuProbe kGpuBuildNoGpu{};
const GpuProbe kRtx3060{ProbedGpu{"NVIDIA GeForce RTX 3060", 8.6F, 12288}, "cuda13"};

class FakeNvidiaSmi : public ::testing::Test {
 protected:
  // Writes the tool: `body` runs under /bin/sh.
  void tool(const std::string& body, fs::perms mode = fs::perms::owner_all) {
    const fs::path script = folder_ / "nvidia-smi";
    base::testing::write_text(script, "#!/bin/sh\n" + body + "\n");
    fs::permissions(script, mode);
  }

  GpuProbeOptions options() const {
    GpuProbeOptions options;
    const char* path = std::getenv("PATH");
    options.search_path = folder_.path().string() + ":" + (path != nullptr ? path : "/usr/bin:/bin");
    return options;
  }

  // A FIFO in the folder through which the tool tells the test it runs; opening it blocks until the tool
  // opens it too.
  fs::path fifo(const std::string& name) {
    const fs::path path = folder_ / name;
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return path;
  }

  static std::string first_line(const fs::path& fifo) {
    std::ifstream in(fifo);
    std::string line;
    std::getline(in, line);
    return line;
  }

  static bool process_gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

  base::testing::TempFolder folder_{"tavro-nvidia-smi"};
};

TEST_F(FakeNvidiaSmi, RunsWithItsTwoArgumentsAndEmptyInput) {
  tool(R"([ "$#" = 2 ] || exit 3
[ "$1" = "--query-gpu=name,compute_cap,memory.total" ] || exit 4
[ "$2" = "--format=csv,noheader,nounits" ] || exit 5
if read line; then exit 6; fi
echo "warming up" >&2
echo "NVIDIA GeForce RTX 3060, 8.6, 12288")");
  EXPECT_EQ(gpu_build(options()), kRtx3060);
}

TEST_F(FakeNvidiaSmi, AnythingButACleanExitIsNoGpu) {
  const std::pair<const char*, std::string> cases[] = {
      {"exit 1", "echo 'NVIDIA GeForce RTX 3060, 8.6, 12288'\nexit 1"},
      {"a signal", "echo 'NVIDIA GeForce RTX 3060, 8.6, 12288'\nkill -9 $$"},
      {"nothing printed", "exit 0"},
      {"a driver message", "echo 'NVIDIA-SMI has failed because it could not communicate with the NVIDIA driver.'"},
  };
  for (const auto& [what, body] : cases) {
    tool(body);
    EXPECT_EQ(gpu_build(options()), kGpuBuildNoGpu) << what;
  }
}

TEST_F(FakeNvidiaSmi, OnlyAnExecutableFileOnAnAbsoluteSearchFolderIsRun) {
  tool("echo 'NVIDIA GeForce RTX 3060, 8.6, 12288'", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(gpu_build(options()), kGpuBuildNoGpu) << "not executable";

  GpuProbeOptions nowhere = options();
  nowhere.search_path = (folder_ / "empty").string();
  EXPECT_EQ(gpu_build(nowhere), kGpuBuildNoGpu) << "not installed";

  tool("echo 'NVIDIA GeForce RTX 3060, 8.6, 12288'");
  ASSERT_EQ(::chdir(folder_.path().c_str()), 0);
  GpuProbeOptions relative = options();
  relative.search_path = ".::nvidia-smi-folder";
  EXPECT_EQ(gpu_build(relative), kGpuBuildNoGpu) << "relative and empty entries would depend on the working folder";
  EXPECT_EQ(gpu_build(options()), kRtx3060);
}

TEST_F(FakeNvidiaSmi, OutputIsBounded) {
  // A good first line, then a flood on both streams: the line counts, and the tool never blocks on a pipe.
  tool(R"(echo "NVIDIA GeForce RTX 3060, 8.6, 12288"
head -c 4000000 /dev/zero | tr '\0' 'x'
head -c 4000000 /dev/zero >&2)");
  EXPECT_EQ(gpu_build(options()), kRtx3060);

  // A first line longer than what is kept is cut, and half a line is no GPU.
  tool(R"(head -c 200000 /dev/zero | tr '\0' 'x'
echo ", 8.6, 12288")");
  EXPECT_EQ(gpu_build(options()), kGpuBuildNoGpu);

  GpuProbeOptions small = options();
  small.output_limit = 40;
  tool(R"(echo "NVIDIA GeForce RTX 3060, 8.6, 12288"
echo "second line that runs past the limit")");
  EXPECT_EQ(gpu_build(small), kRtx3060) << "complete lines before the cut still count";
}

TEST_F(FakeNvidiaSmi, AHangIsKilledAtTheLimitOnTheProbesClock) {
  const fs::path started = fifo("started");
  tool("echo $$ > '" + started.string() + "'\nexec sleep 600");
  base::ManualClock clock;
  GpuProbeOptions probe_options = options();
  probe_options.clock = &clock;  // the default limit, 10 s, on a clock the test moves
  base::LogCapture log;
  GpuProbe probe = kRtx3060;
  std::thread prober([&] { probe = gpu_build(probe_options); });
  const pid_t pid = std::stoi(first_line(started));
  clock.advance(kGpuProbeLimit);
  prober.join();
  EXPECT_EQ(probe, kGpuBuildNoGpu);
  EXPECT_TRUE(process_gone(pid)) << "the tool was killed and reaped";
  EXPECT_THAT(log.lines(), ::testing::Contains("gpu probe: nvidia-smi did not end within 10 s; no GPU is used"));
}

TEST_F(FakeNvidiaSmi, AHangIsKilledAtAnInjectedLimit) {
  tool("echo 'NVIDIA GeForce RTX 3060, 8.6, 12288'\nexec sleep 600");
  GpuProbeOptions quick = options();
  quick.limit = std::chrono::milliseconds(300);
  base::LogCapture log;
  EXPECT_EQ(gpu_build(quick), kGpuBuildNoGpu) << "what it printed before hanging does not count";
  EXPECT_THAT(log.lines(), ::testing::Contains("gpu probe: nvidia-smi did not end within 300 ms; no GPU is used"));
}

TEST_F(FakeNvidiaSmi, DoesNotWaitForWhatTheToolLeftRunning) {
  // The tool ends at once but leaves a process behind that holds its output open; the answer is the tool's,
  // well before the limit would end the wait.
  const fs::path left = fifo("left");
  tool("sleep 600 &\necho $! > '" + left.string() + "'\necho 'NVIDIA GeForce RTX 3060, 8.6, 12288'");
  GpuProbe probe;
  std::thread prober([&] { probe = gpu_build(options()); });
  const pid_t lingering = std::stoi(first_line(left));
  prober.join();
  ::kill(lingering, SIGKILL);
  EXPECT_EQ(probe, kRtx3060);
}

}  // namespace
}  // namespace tavro::models
