// The crash records and the running marker across real processes: a run killed while it listens, or failing
// a check, and the start after it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/testing/temp_folder.h"
#include "os/crash/crash_records.h"
#include "os/crash/crash_report_text.h"
#include "test_paths.h"

namespace {

using nlohmann::json;
using tavro::base::testing::read_text;

// Child: the driver started with a pipe on its standard output.
struct Child {
  pid_t pid = -1;
  FILE* out = nullptr;
};

Child driver(const std::string& mode, const std::filesystem::path& folder) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipe_ends[1], STDOUT_FILENO);
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    ::execl(TAVRO_CRASH_DRIVER, TAVRO_CRASH_DRIVER, mode.c_str(), folder.c_str(), nullptr);
    ::_exit(127);
  }
  ::close(pipe_ends[1]);
  return {pid, ::fdopen(pipe_ends[0], "r")};
}

std::string line_of(const Child& child) {
  char buffer[4096];
  if (child.out == nullptr || std::fgets(buffer, sizeof buffer, child.out) == nullptr) return {};
  std::string line = buffer;
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

int wait_for(Child& child) {
  int status = 0;
  ::waitpid(child.pid, &status, 0);
  if (child.out != nullptr) std::fclose(child.out);
  child.out = nullptr;
  return status;
}

json run_start(const std::filesystem::path& folder) {
  Child next = driver("start", folder);
  const std::string line = line_of(next);
  EXPECT_EQ(wait_for(next), 0);
  return json::parse(line, nullptr, false);
}

TEST(CrashDriver, ARunKilledWhileListeningLeavesAnUnexpectedExitAndTheInterruptedMode) {
  tavro::base::testing::TempFolder folder("crash-driver");
  Child run = driver("listen", folder.path());
  ASSERT_EQ(line_of(run), "listening");
  const std::filesystem::path run_file = folder / "runs" / ("run-" + std::to_string(run.pid) + ".json");
  EXPECT_TRUE(std::filesystem::exists(folder / "running.json"));
  EXPECT_TRUE(std::filesystem::exists(run_file));
  ASSERT_EQ(::kill(run.pid, SIGKILL), 0);
  const int status = wait_for(run);
  ASSERT_TRUE(WIFSIGNALED(status));

  EXPECT_EQ(run_start(folder.path()), (json{{"interrupted", "watching"}, {"waits", true}}));
  EXPECT_FALSE(std::filesystem::exists(folder / "running.json"));
  EXPECT_FALSE(std::filesystem::exists(run_file));
  const json report = json::parse(read_text(folder / "crash-report.json"));
  EXPECT_EQ(report["kind"], "unexpected-exit");
  EXPECT_EQ(report["version"], "0.1.6");
  EXPECT_EQ(report["location"], nullptr);
  ASSERT_EQ(report["events"].size(), 3u);
  // The loading state's model path stayed out.
  EXPECT_EQ(report["events"][0].get<std::string>().substr(report["events"][0].get<std::string>().find(' ')),
            " state loading");
  EXPECT_NE(report["events"][2].get<std::string>().find("notice recognition-slow used=whisper"), std::string::npos);

  // The clean start before left nothing: the next start offers nothing new, the report still waits.
  EXPECT_EQ(run_start(folder.path()), (json{{"interrupted", nullptr}, {"waits", true}}));
  EXPECT_TRUE(std::filesystem::is_empty(folder / "runs"));
}

TEST(CrashDriver, TheReportOfAKilledRunReadsAsItsThirteenParts) {
  tavro::base::testing::TempFolder folder("crash-driver");
  Child run = driver("listen", folder.path());
  ASSERT_EQ(line_of(run), "listening");
  ASSERT_EQ(::kill(run.pid, SIGKILL), 0);
  wait_for(run);
  ASSERT_EQ(run_start(folder.path())["waits"], true);

  const std::optional<tavro::app::os::Crash> crash = tavro::app::os::crash_load(folder.path());
  ASSERT_TRUE(crash);
  ASSERT_EQ(crash->events.size(), 3u);
  const tavro::app::os::ReportFacts facts{
      .version = "0.1.6",
      .os = "Debian GNU/Linux 12 (bookworm)",
      .arch = "x86_64",
      .gpus = {"Intel Corporation UHD Graphics 620, driver i915", "NVIDIA Corporation GA107M"},
      .accelerator = "CPU",
      .memory_gb = 16};
  std::string expected;
  for (const std::string& line :
       {std::string("Tavro crash report"), std::string("No captions, transcripts, names, paths or audio."),
        std::string(), std::string("App: Tavro 0.1.6"),
        std::string("System: Debian GNU/Linux 12 (bookworm) (x86_64), 16 GB memory"),
        std::string("GPU: Intel Corporation UHD Graphics 620, driver i915"),
        std::string("GPU: NVIDIA Corporation GA107M"), std::string("Accelerator (this build's choice): CPU"),
        std::string(), std::string("What happened: the app ended without being quit"), std::string("Where: not known"),
        std::string(), std::string("Recent events of that run:"), "  " + crash->events[0], "  " + crash->events[1],
        "  " + crash->events[2]}) {
    expected += line + "\n";
  }
  EXPECT_EQ(tavro::app::os::crash_report_text(*crash, facts), expected);
}

TEST(CrashDriver, AFailedCheckLeavesAPanicReportNamingNoFolder) {
  for (const char* mode : {"check", "check-two"}) {
    tavro::base::testing::TempFolder folder("crash-driver");
    Child run = driver(mode, folder.path());
    const int status = wait_for(run);
    ASSERT_TRUE(WIFSIGNALED(status)) << mode;
    EXPECT_EQ(WTERMSIG(status), SIGABRT) << mode;
    const json report = json::parse(read_text(folder / "crash-report.json"), nullptr, false);
    ASSERT_TRUE(report.is_object()) << mode;
    EXPECT_EQ(report["kind"], "panic");
    const std::string location = report["location"].get<std::string>();
    EXPECT_EQ(location.rfind("tavro_crash_driver.cpp:", 0), 0u) << location;
    EXPECT_EQ(location.find('/'), std::string::npos) << location;
    EXPECT_EQ(report["events"].size(), 3u) << mode;
    // The run file stays too, but the start after it keeps the panic report over the unexpected exit.
    EXPECT_EQ(run_start(folder.path())["waits"], true);
    EXPECT_EQ(json::parse(read_text(folder / "crash-report.json"))["kind"], "panic") << mode;
  }
}

}  // namespace
