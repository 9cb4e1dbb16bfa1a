/*
 * Starts real processes through start_child and checks what the Child handed back reports about
 * them. A helper executable does the work in the child: its first argument picks a behaviour such
 * as echoing, exiting with a code or sleeping. Tests adjust the ChildOptions that helper() builds,
 * start the child, read its piped output to the end where there is one, and then wait. The later
 * tests look past the Child at the kernel's own view, with waitpid, kill and a pidfd, to prove
 * that processes are really gone.
 */
#include "base/child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "test_paths.h"

namespace tavro::base {
namespace {

// Has to be an absolute path, since start_child refuses a relative one with a slash; the PATH test
// also splits it into folder and file name.
const std::string kHelper = TAVRO_CHILD_HELPER;

ChildOptions helper(std::vector<std::string> args) {
  ChildOptions options;
  options.program = kHelper;
  options.args = std::move(args);
  return options;
}

// still_running: the wait succeeded and found the child running.
bool still_running(const Result<std::optional<ExitStatus>>& waited) { return waited && !waited->has_value(); }

// Ends at end of file, which comes once no process holds the write end any more, so a child that
// keeps running would block it. A read error ends the loop too and returns what came before.
std::string read_all(const UniqueFd& fd) {
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd.get(), buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
  return out;
}

// Reads one byte at a time so that it stops right at the newline, without waiting for a writer
// that stays alive to close the pipe. At end of file it returns what it has, possibly nothing.
std::string read_line(const UniqueFd& fd) {
  std::string line;
  char c;
  while (::read(fd.get(), &c, 1) == 1 && c != '\n') line += c;
  return line;
}

// A folder under the temporary folder, removed at the end of the test.
struct TempFolder {
  std::filesystem::path path;
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavro-child-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs the mutable string. Resolving
    // symbolic links makes the path comparable with the working folder the child prints.
    path = std::filesystem::canonical(::mkdtemp(pattern.data()));
  }
  ~TempFolder() { std::filesystem::remove_all(path); }
};

TEST(Child, StdoutPipeCarriesTheOutputAndTheExitStatus) {
  auto options = helper({"echo", "hello", "wide world"});
  options.stdout_mode = Stdio::Pipe;
  auto child = start_child(options);
  ASSERT_TRUE(child) << child.error().message;
  UniqueFd out = child->take_stdout();
  ASSERT_TRUE(out);
  EXPECT_FALSE(child->take_stdout()) << "taken once";
  EXPECT_FALSE(child->take_stderr()) << "not a pipe";
  // Reading comes before waiting: a child with more output than the pipe holds would block on its
  // write and never exit.
  EXPECT_EQ(read_all(out), "hello wide world\n");
  auto status = child->wait();
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->success());
  EXPECT_EQ(child->wait(), status) << "the status stays";
  EXPECT_TRUE(child->kill()) << "killing a reaped child does nothing";
}

TEST(Child, ExitCodeIsReported) {
  auto child = start_child(helper({"exit", "3"}));
  ASSERT_TRUE(child);
  auto status = child->wait();
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, (ExitStatus{.code = 3, .signal = std::nullopt}));
  EXPECT_EQ(describe_exit(*status), "exit code 3");
}

TEST(Child, EnvironmentChangesAndWorkingFolderReachTheChild) {
  ::setenv("TAVRO_CHILD_TEST_KEPT", "kept", 1);
  ::setenv("TAVRO_CHILD_TEST_GONE", "gone", 1);
  TempFolder folder;
  auto options = helper({"env", "TAVRO_CHILD_TEST_SET", "TAVRO_CHILD_TEST_KEPT", "TAVRO_CHILD_TEST_GONE"});
  // Only a name may not contain '='; the value "a=b c" must arrive whole.
  options.env = {{"TAVRO_CHILD_TEST_SET", "a=b c"}, {"TAVRO_CHILD_TEST_GONE", std::nullopt}};
  options.working_folder = folder.path;
  options.stdout_mode = Stdio::Pipe;
  auto child = start_child(options);
  ASSERT_TRUE(child) << child.error().message;
  EXPECT_EQ(read_all(child->take_stdout()),
            "TAVRO_CHILD_TEST_SET=a=b c\nTAVRO_CHILD_TEST_KEPT=kept\nTAVRO_CHILD_TEST_GONE=<unset>\n"
            "cwd=" +
                folder.path.string() + "\n");
  EXPECT_TRUE(child->wait().value().success());
  ::unsetenv("TAVRO_CHILD_TEST_KEPT");
  ::unsetenv("TAVRO_CHILD_TEST_GONE");
}

TEST(Child, ANameWithoutSlashIsSearchedInTheChildsPath) {
  ChildOptions options;
  options.program = std::filesystem::path(kHelper).filename().string();
  options.args = {"exit", "7"};
  // The search uses the PATH set here, not the test's own. The first two entries lead nowhere, so
  // exit code 7 shows that the lookup went on to the helper's folder.
  options.env = {{"PATH", "relative/ignored:/nonexistent:" + std::filesystem::path(kHelper).parent_path().string()}};
  auto child = start_child(options);
  ASSERT_TRUE(child) << child.error().message;
  EXPECT_EQ(child->wait().value().code, 7);
}

TEST(Child, StartFailuresAreErrorValues) {
  TempFolder folder;
  auto not_executable = folder.path / "data.txt";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // file is used.
  std::ofstream(not_executable) << "not a program\n";
  ::chmod(not_executable.c_str(), 0644);

  struct Case {
    const char* what;
    ChildOptions options;
    Error expected;
  };
  auto with = [](std::string program, std::vector<std::string> args = {}) {
    ChildOptions o;
    o.program = std::move(program);
    o.args = std::move(args);
    return o;
  };
  ChildOptions bad_folder = helper({"exit", "0"});
  bad_folder.working_folder = folder.path / "missing";
  ChildOptions bad_env = helper({"exit", "0"});
  bad_env.env = {{"A=B", "c"}};
  const std::string cannot = "the program could not be started";
  // The NUL case passes the length 3 explicitly; built from the bare literal, the string would
  // stop at the NUL and be just "a".
  const Case cases[] = {
      {"missing absolute path", with((folder.path / "missing").string()), {ErrorKind::NotFound, cannot}},
      {"not on PATH", with("tavro-no-such-program-here"), {ErrorKind::NotFound, cannot}},
      {"not executable", with(not_executable.string()), {ErrorKind::InvalidInput, cannot}},
      {"a folder", with(folder.path.string()), {ErrorKind::InvalidInput, cannot}},
      {"relative path", with("bin/tool"), {ErrorKind::InvalidInput, "the program path must be absolute"}},
      {"NUL in an argument",
       with(kHelper, {std::string("a\0b", 3)}),
       {ErrorKind::InvalidInput, "the child process options are not valid"}},
      {"bad variable name", bad_env, {ErrorKind::InvalidInput, "the child process options are not valid"}},
      {"missing working folder", bad_folder, {ErrorKind::NotFound, "the working folder could not be entered"}},
  };
  for (const auto& c : cases) {
    auto child = start_child(c.options);
    ASSERT_FALSE(child) << c.what;
    EXPECT_EQ(child.error(), c.expected) << c.what;
  }
}

TEST(Child, WaitForTimesOutOnARunningChildAndKillEndsIt) {
  auto child = start_child(helper({"sleep"}));
  ASSERT_TRUE(child);
  EXPECT_TRUE(still_running(child->try_wait()));
  EXPECT_TRUE(still_running(child->wait_for(std::chrono::milliseconds(5))));
  ASSERT_TRUE(child->terminate());
  auto status = child->wait_for(std::chrono::seconds(10));
  // The Result and the optional inside it are checked separately: the wait can succeed and still
  // find the child running.
  ASSERT_TRUE(status && *status);
  EXPECT_EQ(**status, (ExitStatus{.code = std::nullopt, .signal = SIGTERM}));
}

TEST(Child, DroppingARunningChildKillsAndReapsIt) {
  pid_t pid = 0;
  {
    auto child = start_child(helper({"sleep"}));
    ASSERT_TRUE(child);
    pid = child->pid();
    ASSERT_GT(pid, 0);
    // The moved-from Child holds nothing, so the end of this block kills and reaps the process
    // once, through `moved`.
    Child moved = std::move(*child);
    EXPECT_EQ(child->pid(), 0);
    EXPECT_EQ(moved.pid(), pid);
  }
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1) << "already reaped";
  EXPECT_EQ(errno, ECHILD);
  // Signal 0 only asks whether the pid exists. An unreaped zombie would still count as existing,
  // so ESRCH confirms the reaping as well.
  EXPECT_EQ(::kill(pid, 0), -1) << "gone";
  EXPECT_EQ(errno, ESRCH);
}

TEST(Child, SurvivesTheEndOfTheThreadThatStartedIt) {
  // Starts as an error so that the thread has something to assign over; a start that fails leaves
  // its own error here.
  Result<Child> child = fail(ErrorKind::Internal, "not started");
  std::thread([&child] { child = start_child(helper({"sleep"})); }).join();
  ASSERT_TRUE(child);
  // Forked from the ended thread, the child would get its parent-death SIGKILL right away.
  EXPECT_TRUE(still_running(child->wait_for(std::chrono::milliseconds(50))));
}

// The helper starts a grandchild with start_child and is then SIGKILLed: the grandchild must die with it.
// As a subreaper this test adopts the orphaned grandchild, so it can see how the grandchild ended.
TEST(Child, EndsWhenItsParentIsKilled) {
  // Must be set before the helper dies, or the orphan would go to another reaper and the waitpid
  // below would fail with ECHILD.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  // Clears the setting even when an ASSERT returns early, so later tests in this process do not
  // adopt orphans.
  struct ResetSubreaper {
    ~ResetSubreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
  } reset;

  auto options = helper({"grandchild"});
  options.stdout_mode = Stdio::Pipe;
  auto parent = start_child(options);
  ASSERT_TRUE(parent);
  UniqueFd out = parent->take_stdout();
  // atoi gives 0 for an empty or non-numeric line, which the next check rejects.
  pid_t grandchild = std::atoi(read_line(out).c_str());
  ASSERT_GT(grandchild, 0);
  // Opened while the grandchild still runs; the descriptor stays tied to that process and becomes
  // readable when it ends.
  UniqueFd grandchild_fd(static_cast<int>(::syscall(SYS_pidfd_open, grandchild, 0)));
  ASSERT_TRUE(grandchild_fd);

  // This signal reaches the helper's process group only. The grandchild has a group of its own, so
  // its death has to come from the parent-death signal.
  ASSERT_TRUE(parent->kill());
  EXPECT_EQ(parent->wait().value().signal, SIGKILL);

  pollfd pfd{.fd = grandchild_fd.get(), .events = POLLIN, .revents = 0};
  if (::poll(&pfd, 1, 10'000) != 1) {
    ::kill(grandchild, SIGKILL);
    ::waitpid(grandchild, nullptr, 0);
    FAIL() << "the grandchild outlived its parent";
  }
  int status = 0;
  ASSERT_EQ(::waitpid(grandchild, &status, 0), grandchild);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
}

}  // namespace
}  // namespace tavro::base
