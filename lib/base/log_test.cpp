/*
 * Checks logging where it ends up: the bytes on stderr, the lines handed to a sink, and the rule
 * for trace switches. The fixture redirects the stderr descriptor itself, so its tests read back
 * what was really written. Descriptor, sink and environment belong to the whole process, so each
 * test that changes one puts it back before the next runs.
 */
#include "base/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::base {
namespace {

using ::testing::ElementsAre;

// Points the process's stderr at a file for the fixture's lifetime.
class StderrToFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side from sharing one file.
    path_ = std::filesystem::temp_directory_path() / ("tavro_log_test_" + std::to_string(::getpid()) + ".txt");
    // Flushed before the switch, so that text already buffered goes to the old stderr and not into
    // the file.
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    ASSERT_GE(saved_, 0);
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // Descriptor 2 now refers to the same open file, so the first descriptor is no longer needed.
    ASSERT_GE(::dup2(fd, STDERR_FILENO), 0);
    ::close(fd);
  }

  void TearDown() override {
    // TearDown also runs after a failed SetUp; -1 means there is no saved stderr to restore.
    if (saved_ >= 0) {
      ::dup2(saved_, STDERR_FILENO);
      ::close(saved_);
    }
    std::filesystem::remove(path_);
  }

  std::vector<std::string> written_lines() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    // Each log line ends in a line feed, so a text without one at its end was cut short. EXPECT is
    // used because ASSERT cannot appear in a function that returns a value.
    EXPECT_TRUE(text.empty() || text.back() == '\n');
    std::vector<std::string> lines;
    std::istringstream split(text);
    for (std::string line; std::getline(split, line);) lines.push_back(line);
    return lines;
  }

  std::filesystem::path path_;
  int saved_ = -1;
};

TEST_F(StderrToFile, WritesComponentAndText) {
  log_line("audio", "the microphone went away");
  // Empty parts are not special: the separator is still written.
  log_line("", "");
  EXPECT_THAT(written_lines(), ElementsAre("audio: the microphone went away", ": "));
}

TEST_F(StderrToFile, LinesFromManyThreadsNeverInterleave) {
  // Long lines, so that a line written in several writes would be cut by the other threads' lines.
  constexpr int kThreads = 8;
  // 8 threads times 50 lines gives the 400 lines expected below.
  constexpr int kLines = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The number is captured by value, as the loop changes it while the threads run.
    threads.emplace_back([t] {
      const std::string body(5000, static_cast<char>('a' + t));
      for (int i = 0; i < kLines; ++i) log_line("t" + std::to_string(t), body);
    });
  }
  for (auto& th : threads) th.join();

  const auto lines = written_lines();
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
  for (const auto& line : lines) {
    // The prefix "t3: " is 4 characters only while thread numbers have one digit, so kThreads must
    // stay at 10 or below.
    ASSERT_EQ(line.size(), 4u + 5000u) << line.substr(0, 40);
    const char t = line[1];
    EXPECT_EQ(line.substr(0, 4), std::string("t") + t + ": ");
    // The body must belong to the thread named in the prefix: '3' leads to 'd'.
    EXPECT_EQ(line.substr(4), std::string(5000, static_cast<char>('a' + (t - '0'))));
  }
}

TEST_F(StderrToFile, CaptureTakesLinesAndGivesStderrBack) {
  {
    // The inner scope ends the capture, whose destructor gives stderr back before the next line is
    // logged.
    LogCapture capture;
    log_line("engine", "first\nsecond");  // text is kept as given, line break included
    log_line("engine", "third");
    EXPECT_THAT(capture.lines(), ElementsAre("engine: first\nsecond", "engine: third"));
  }
  log_line("engine", "after");
  // Only the later line is in the file, so captured lines did not reach stderr as well.
  EXPECT_THAT(written_lines(), ElementsAre("engine: after"));
}

TEST(LogSink, ReceivesLinesFromManyThreadsOneAtATime) {
  std::vector<std::string> lines;  // not locked: the sink's calls are serialised
  set_log_sink([&](std::string_view line) { lines.emplace_back(line); });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 200; ++i) log_line("c", "x");
    });
  }
  for (auto& th : threads) th.join();
  // The sink refers to the local vector, so it is removed before an assertion can leave the
  // function.
  set_log_sink(nullptr);
  ASSERT_EQ(lines.size(), 800u);
  for (const auto& line : lines) EXPECT_EQ(line, "c: x");
}

TEST(Trace, ValueRule) {
  struct Case {
    const char* value;
    bool on;
  };
  // Only unset, empty and exactly "0" mean off; "00" and "false" therefore turn a switch on.
  const std::vector<Case> cases = {
      {nullptr, false}, {"", false}, {"0", false}, {"1", true}, {"yes", true}, {"00", true}, {"false", true},
  };
  for (const auto& c : cases) EXPECT_EQ(trace_value_on(c.value), c.on) << (c.value ? c.value : "(unset)");
}

TEST(Trace, VariablesAreReadOnce) {
  // This call makes sure the variables have been read before the environment changes.
  const bool before = trace_on(Trace::Text);
  const char* old = std::getenv("TAVRO_TRACE_TEXT");
  // Copied, because setenv may invalidate the pointer getenv returned.
  const std::string saved = old ? old : "";
  ::setenv("TAVRO_TRACE_TEXT", before ? "0" : "1", 1);
  // The variable now says the opposite, yet the first reading stands.
  EXPECT_EQ(trace_on(Trace::Text), before);
  if (old) {
    ::setenv("TAVRO_TRACE_TEXT", saved.c_str(), 1);
  } else {
    ::unsetenv("TAVRO_TRACE_TEXT");
  }
}

}  // namespace
}  // namespace tavro::base
