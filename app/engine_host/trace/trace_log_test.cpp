#include "engine_host/trace/trace_log.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/json.h"
#include "base/testing/temp_folder.h"

namespace tavro::app::engine_host {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::ElementsAre;

std::vector<std::string> lines_of(const fs::path& file) {
  std::vector<std::string> lines;
  std::istringstream in(base::testing::read_text(file));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The record of a line, without its time stamp.
std::string record_part(const std::string& line) { return line.substr(line.find(' ') + 1); }

TEST(TracePath, OnlyAnAbsolutePathSwitchesTracingOn) {
  struct Case {
    std::optional<std::string> value;
    std::optional<fs::path> path;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt},  {"", std::nullopt},
      {"trace.log", std::nullopt},   {"./trace.log", std::nullopt},
      {"\\x", std::nullopt},         {"C:\\trace.log", std::nullopt},
      {"~/trace.log", std::nullopt}, {"/tmp/tavro trace.log", fs::path("/tmp/tavro trace.log")},
  };
  for (const Case& c : cases) {
    const base::EnvLookup env = [&](std::string_view name) -> std::optional<std::string> {
      return name == "TAVRO_TRACE" ? c.value : std::nullopt;
    };
    EXPECT_EQ(trace_path(env), c.path) << c.value.value_or("(unset)");
  }
}

TEST(TraceFile, AppendsTimeStampedRecordsToAPrivateFile) {
  base::testing::TempFolder folder;
  const fs::path file = folder / "trace.log";
  base::ManualClock clock;  // 2026-01-01T00:00:00Z
  {
    auto trace = TraceFile::open(file);
    ASSERT_NE(trace, nullptr);
    trace->write({{"kind", "command"}, {"what", "start"}}, clock);
    clock.advance(std::chrono::milliseconds(1500));
    trace->write({{"kind", "line"}, {"id", 7}, {"source", "secret words"}}, clock);
  }
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  auto again = TraceFile::open(file);  // a later run appends
  ASSERT_NE(again, nullptr);
  again->write(json::array({"not", "an", "object"}), clock);
  EXPECT_THAT(lines_of(file), ElementsAre(R"(1767225600000 {"kind":"command","what":"start"})",
                                          R"(1767225601500 {"id":7,"kind":"line"})", "1767225601500 {}"));
}

TEST(TraceFile, AFileThatWillNotOpenLeavesTracingOff) {
  base::testing::TempFolder folder;
  EXPECT_EQ(TraceFile::open(folder / "missing" / "trace.log"), nullptr);
  EXPECT_EQ(TraceFile::open(folder.path()), nullptr);  // a folder
}

// Long records, so that a write split by another writer would show.
json long_record(int writer, int n) {
  return {{"kind", "command"}, {"what", std::string(64 * 1024, static_cast<char>('a' + writer))}, {"id", n}};
}

void expect_whole_lines(const fs::path& file, int writers, int records) {
  const std::vector<std::string> lines = lines_of(file);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(writers * records));
  std::map<int, int> per_writer;
  for (const std::string& line : lines) {
    auto record = base::parse_json(record_part(line), {.max_bytes = 1 << 20});
    ASSERT_TRUE(record.has_value()) << line.substr(0, 80);
    const std::string& what = (*record)["what"].get_ref<const std::string&>();
    ASSERT_EQ(what, std::string(64 * 1024, what.front()));
    ++per_writer[what.front() - 'a'];
  }
  for (int w = 0; w < writers; ++w) EXPECT_EQ(per_writer[w], records) << w;
}

TEST(TraceFile, WritersNeverInterleaveTheirLines) {
  base::testing::TempFolder folder;
  const fs::path file = folder / "trace.log";
  constexpr int kRecords = 40;
  {
    auto trace = TraceFile::open(file);
    ASSERT_NE(trace, nullptr);
    std::vector<std::thread> threads;
    for (int w = 0; w < 2; ++w) {
      threads.emplace_back([&, w] {
        for (int n = 0; n < kRecords; ++n) trace->write(long_record(w, n), base::system_clock());
      });
    }
    for (std::thread& t : threads) t.join();
  }
  expect_whole_lines(file, 2, kRecords);
}

TEST(TraceFile, ProcessesWritingOneFileNeverInterleaveTheirLines) {
  base::testing::TempFolder folder;
  const fs::path file = folder / "trace.log";
  constexpr int kRecords = 40;
  std::vector<pid_t> children;
  for (int w = 0; w < 2; ++w) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      auto trace = TraceFile::open(file);
      if (!trace) ::_exit(1);
      for (int n = 0; n < kRecords; ++n) trace->write(long_record(w, n), base::system_clock());
      ::_exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  expect_whole_lines(file, 2, kRecords);
}

// The process-wide log is decided once per process, so these tests run it in a child process of their own,
// which re-runs the test from its start: the parent's folder reaches it through the environment.
class ProcessTraceTest : public ::testing::Test {
 protected:
  ProcessTraceTest() {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const bool child = !GTEST_FLAG_GET(internal_run_death_test).empty();
    if (!child) {
      folder_.emplace();
      ::setenv("TAVRO_TRACE_TEST_FOLDER", folder_->path().c_str(), 1);
    }
    dir = ::getenv("TAVRO_TRACE_TEST_FOLDER");
  }
  ~ProcessTraceTest() override { ::unsetenv("TAVRO_TRACE_TEST_FOLDER"); }

  std::optional<base::testing::TempFolder> folder_;
  fs::path dir;
};

TEST_F(ProcessTraceTest, TheVariableIsReadOnceAtTheFirstRecord) {
  EXPECT_EXIT(
      {
        ::setenv("TAVRO_TRACE", (dir / "first.log").c_str(), 1);
        trace_event({{"kind", "command"}, {"what", "start"}});
        ::setenv("TAVRO_TRACE", (dir / "second.log").c_str(), 1);
        trace_event({{"kind", "state"}, {"state", "failed"}, {"error", nullptr}});
        catch_up_trace(std::nullopt, 0);
        catch_up_trace(12, 30);
        std::exit(trace_text() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
  const std::vector<std::string> lines = lines_of(dir / "first.log");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(record_part(lines[0]), R"({"kind":"command","what":"start"})");
  EXPECT_EQ(record_part(lines[1]), R"({"kind":"state","state":"failed"})");
  EXPECT_EQ(record_part(lines[2]), R"({"had":null,"kept":0,"kind":"catch-up"})");
  EXPECT_EQ(record_part(lines[3]), R"({"had":12,"kept":30,"kind":"catch-up"})");
  EXPECT_FALSE(fs::exists(dir / "second.log"));
}

TEST_F(ProcessTraceTest, ABareFileNameCreatesNothing) {
  EXPECT_EXIT(
      {
        if (::chdir(dir.c_str()) != 0) std::exit(2);
        ::setenv("TAVRO_TRACE", "trace.log", 1);
        trace_event({{"kind", "command"}, {"what", "start"}});
        std::exit(trace_file() == nullptr ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_TRUE(fs::is_empty(dir));
}

}  // namespace
}  // namespace tavro::app::engine_host
