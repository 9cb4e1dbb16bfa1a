// Child processes that end with the program.
//
// start_child runs a program directly (never through a shell) with its own arguments, environment changes,
// working folder and standard streams, and hands back a Child that owns the process: dropping the Child kills
// the child's whole process group and reaps it, and the kernel kills the child when this program dies, even
// by SIGKILL.
//
//   tavro::base::ChildOptions options;
//   options.program = "llama-server";                   // no slash: looked up on PATH
//   options.args = {"--port", "0"};
//   options.env = {{"LLAMA_LOG", "1"}, {"DISPLAY", std::nullopt}};   // set one variable, unset another
//   options.stdout_mode = tavro::base::Stdio::Pipe;
//   auto child = tavro::base::start_child(options);
//   if (!child) return std::unexpected(child.error());
//   tavro::base::UniqueFd out = child->take_stdout();   // read the program's output from out.get()
//   ...
//   auto status = child->wait_for(std::chrono::seconds(2));
//
// How "ends with the program" works on Linux: each child runs in its own process group (so kill() reaches
// what it starts in turn) and asks the kernel for SIGKILL when its parent goes (PR_SET_PDEATHSIG). Linux
// sends that signal when the *thread* that forked the child exits, not when the process does. So every child
// is forked from one process-wide named thread, "tavro-spawn", started on first use and kept for the life of
// the program; the calling thread only prepares the request (all allocation happens there) and waits for the
// fork. Children started from short-lived threads therefore survive those threads.
//
// Between fork and exec the child calls only async-signal-safe functions. It starts with every signal at its
// default action and an empty signal mask, and inherits no descriptor of this program besides its three
// standard streams.
//
// The program must not set SIGCHLD to SIG_IGN and must not reap children with a blanket waitpid(-1): both
// take the exit status away from the Child that owns it (wait then fails with Internal).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/error.h"

namespace tavro::base {

// UniqueFd: owns one file descriptor and closes it on destruction. Movable, not copyable; -1 means none.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // release: gives up ownership; returns the descriptor (the caller closes it) or -1.
  int release();
  // reset: closes the descriptor held now, if any, and takes `fd`.
  void reset(int fd = -1);

 private:
  int fd_ = -1;
};

// Stdio: what one standard stream of the child is connected to.
enum class Stdio {
  Inherit,  // this program's own stream
  Null,     // /dev/null
  Pipe,     // a pipe whose other end the Child holds (take_stdin / take_stdout / take_stderr)
};

struct ChildOptions {
  // The program. An absolute path is executed as it is. A name without a slash is looked up in the PATH the
  // child will have (after `env` is applied; "/usr/local/bin:/usr/bin:/bin" when it has none), taking the
  // first regular executable file. A relative path with a slash is refused: it would depend on the folder.
  std::string program;
  std::vector<std::string> args;  // the arguments after argv[0]; argv[0] is `program` as given
  // Changes to this program's environment: a value sets the variable, nullopt removes it. The rest of the
  // environment is passed on unchanged.
  std::map<std::string, std::optional<std::string>> env;
  std::filesystem::path working_folder;  // empty: this program's current folder
  Stdio stdin_mode = Stdio::Null;        // children do not read the program's input unless asked to
  Stdio stdout_mode = Stdio::Inherit;
  Stdio stderr_mode = Stdio::Inherit;
};

// ExitStatus: how a child ended; exactly one of code and signal is set.
struct ExitStatus {
  std::optional<int> code;    // the exit code when the program exited
  std::optional<int> signal;  // the signal number when a signal ended it
  bool success() const { return code == 0; }
  friend bool operator==(const ExitStatus&, const ExitStatus&) = default;
};

// describe_exit: "exit code 3" or "signal 9", for diagnostics.
std::string describe_exit(const ExitStatus& status);

// Child: a started child process. Movable, not copyable. A default-constructed or moved-from Child holds
// nothing (pid 0) and its calls do nothing. kill and terminate may be called from another thread while one
// thread waits; otherwise a Child is used by one thread at a time.
class Child {
 public:
  Child();
  Child(Child&&) noexcept;
  Child& operator=(Child&&) noexcept;  // kills and reaps the child held before
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  // Kills the child's process group (SIGKILL) and reaps the child unless it was reaped already.
  ~Child();

  // pid: the child's process id, which is also its process group id; 0 when empty.
  std::int32_t pid() const;

  // take_stdin / take_stdout / take_stderr: the parent's end of that stream's pipe (write end for stdin,
  // read end for the others), close-on-exec. Empty when the stream is not a Pipe or was taken already.
  // Closing the stdin end gives the child end of input. Writing to it after the child closed its end
  // raises SIGPIPE: the program is expected to ignore SIGPIPE (and then gets EPIPE).
  UniqueFd take_stdin();
  UniqueFd take_stdout();
  UniqueFd take_stderr();

  // kill: sends SIGKILL to the child's process group. Succeeds, doing nothing, once the child was reaped
  // (its pid may belong to another process by then). Fails with Internal "the child process could not be
  // signalled" when the kernel refuses.
  [[nodiscard]] Result<void> kill();
  // terminate: the same with SIGTERM, asking the program to end on its own.
  [[nodiscard]] Result<void> terminate();

  // wait: blocks until the child ends and returns how it ended; after the first success returns the same
  // status again. Fails with Internal "the child process was reaped elsewhere" when someone else took the
  // status (see above) and with InvalidInput "there is no child process" on an empty Child.
  [[nodiscard]] Result<ExitStatus> wait();
  // wait_for: like wait, but gives up after `timeout` (real time: this waits for a process, not for a timer
  // rule) and returns nullopt while the child still runs.
  [[nodiscard]] Result<std::optional<ExitStatus>> wait_for(Duration timeout);
  // try_wait: the status when the child has ended, nullopt while it runs; never blocks.
  [[nodiscard]] Result<std::optional<ExitStatus>> try_wait();

 private:
  struct State;
  explicit Child(std::unique_ptr<State> state);
  friend Result<Child> start_child(const ChildOptions& options);
  std::unique_ptr<State> state_;
};

// start_child: starts the program; returns once it runs (its exec succeeded).
// Fails with:
//   InvalidInput "the program path must be absolute" for a relative path with a slash;
//   InvalidInput "the child process options are not valid" for an empty program, an environment name that
//     is empty or contains '=', or a NUL byte in the program, an argument, a name or a value;
//   NotFound "the program could not be started" when the program does not exist or is not on PATH;
//   InvalidInput "the program could not be started" when it exists but cannot be executed (permissions,
//     not an executable format);
//   NotFound "the working folder could not be entered" when `working_folder` is missing, not a folder or
//     not accessible;
//   Unavailable "the program could not be started" when the system is out of processes, descriptors or
//     memory, or the spawner thread cannot start.
// A failure leaves nothing behind: no process, no descriptor.
[[nodiscard]] Result<Child> start_child(const ChildOptions& options);

}  // namespace tavro::base
