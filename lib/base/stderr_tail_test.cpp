/*
 * Drives StderrTail over real pipes: once with a helper process's stderr, otherwise with a Pipe
 * whose other end the test holds. The tests that look at lines wait for wait_eof first, because
 * the reader works on its own thread and the lines are complete only then. The last test keeps the
 * write end open to show that close() does not depend on end of file.
 */
#include "base/stderr_tail.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "test_paths.h"

namespace tavro::base {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

constexpr auto kEofBound = std::chrono::seconds(10);

StderrTailOptions named(std::size_t max_lines = 100, std::size_t max_line_bytes = 4096) {
  StderrTailOptions options;
  options.thread_name = "tavro-test-stderr";
  options.max_lines = max_lines;
  options.max_line_bytes = max_line_bytes;
  return options;
}

// A pipe whose read end a StderrTail reads; the test writes and closes the other end.
struct Pipe {
  UniqueFd read_end;
  UniqueFd write_end;
  Pipe() {
    int fds[2];
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    read_end.reset(fds[0]);
    write_end.reset(fds[1]);
  }
  void write(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t n = ::write(write_end.get(), bytes.data(), bytes.size());
      ASSERT_GT(n, 0);
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }
};

TEST(StderrTail, ReadsAChildsStderrThroughInvalidUtf8) {
  ChildOptions options;
  options.program = TAVRO_CHILD_HELPER;
  options.args = {"stderr"};
  options.stderr_mode = Stdio::Pipe;
  auto child = start_child(options);
  ASSERT_TRUE(child) << child.error().message;
  auto tail = start_stderr_tail(child->take_stderr(), named());
  ASSERT_TRUE(tail);
  EXPECT_TRUE(child->wait().value().success());
  ASSERT_TRUE(tail->wait_eof(kEofBound));
  // The two bad bytes, 0xFF and 0xFE, each become one U+FFFD, the "\r" after "first" is gone, and
  // the unended last line still counts.
  EXPECT_THAT(tail->lines(), ElementsAre("first", "bad \uFFFD\uFFFD bytes", "last without line feed"));
}

TEST(StderrTail, KeepsTheLastLinesAndHandsEveryLineToTheCallback) {
  Pipe pipe;
  std::vector<std::string> seen;  // written by the reader, read after it reached end of file
  auto options = named(3);
  options.on_line = [&seen](const std::string& line) { seen.push_back(line); };
  auto tail = start_stderr_tail(std::move(pipe.read_end), options);
  ASSERT_TRUE(tail);
  std::vector<std::string> all;
  for (int i = 0; i < 10; ++i) all.push_back("line " + std::to_string(i));
  for (const auto& line : all) pipe.write(line + "\r\n");
  pipe.write("\n");
  // Dropping the write end gives the reader its end of file; without it wait_eof would run out its
  // bound.
  pipe.write_end.reset();
  ASSERT_TRUE(tail->wait_eof(kEofBound));
  all.push_back("");
  EXPECT_THAT(seen, ElementsAreArray(all));
  EXPECT_THAT(tail->lines(), ElementsAre("line 8", "line 9", ""));
}

TEST(StderrTail, CutsAnEndlessLineAndKeepsReading) {
  Pipe pipe;
  auto tail = start_stderr_tail(std::move(pipe.read_end), named(100, 4096));
  ASSERT_TRUE(tail);
  // 1 MiB is more than one 64 KiB read can take, so the cap has to hold across many chunks of the
  // same line.
  pipe.write(std::string(1 << 20, 'x'));
  pipe.write("\nafter\n");
  pipe.write_end.reset();
  ASSERT_TRUE(tail->wait_eof(kEofBound));
  EXPECT_THAT(tail->lines(), ElementsAre(std::string(4096, 'x'), "after"));
}

TEST(StderrTail, CloseStopsAReaderWhoseStreamIsStillOpen) {
  Pipe pipe;
  auto tail = start_stderr_tail(std::move(pipe.read_end), named());
  ASSERT_TRUE(tail);
  tail->close();  // returns although the write end stays open
  EXPECT_FALSE(tail->wait_eof(Duration::zero()));
  EXPECT_EQ(start_stderr_tail(UniqueFd(), {}).error(), (Error{ErrorKind::InvalidInput, "there is no stream to read"}));
}

}  // namespace
}  // namespace tavro::base
