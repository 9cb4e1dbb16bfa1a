// The llama.cpp server child process, tied to this program, and the reader of its standard error.
//
// The child runs in a process group of its own and gets SIGKILL from the kernel when this program dies in any
// way ("base/child.h"); dropping the last reference to its ServerChild kills and reaps it. Its standard error
// is read all the time by a thread of its own, which feeds every line (invalid UTF-8 repaired, long lines
// cut) to the shared ServerLog.
//
//   auto log = std::make_shared<ServerLog>();
//   auto child = server_child_spawn(server_command(config, device, key), log);
//   if (!child) return std::unexpected(child.error());   // "cannot start /opt/llama/llama-server: ..."
//   if (auto status = child_exit_status(child->get())) fail("exited with " + exit_status_text(*status));
//   child_stop(**child);
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/child.h"
#include "base/stderr_tail.h"
#include "translate/server/server_log.h"
#include "translate/translation_error.h"

namespace tavro::translate {

// ServerChild: the child record, shared by the server's handle and the engine. Its functions take its lock.
class ServerChild {
 public:
  ServerChild(base::Child child, base::StderrTail tail);
  ServerChild(const ServerChild&) = delete;
  ServerChild& operator=(const ServerChild&) = delete;
  // Kills and reaps the child, then stops the reader.
  ~ServerChild();

  // pid: the child's process id, which is also its process group id.
  std::int32_t pid() const;

  // wait_log_end: after the child ended, waits up to `timeout` (real time) until its reader has taken the last
  // lines; whether it has (a grandchild that keeps the pipe open holds it back).
  bool wait_log_end(std::chrono::nanoseconds timeout);

 private:
  friend void child_stop(ServerChild& child);
  friend std::optional<base::ExitStatus> child_exit_status(ServerChild* child);

  mutable std::mutex mutex_;
  base::StderrTail tail_;  // declared first so that it goes after the child
  base::Child child_;
};

// server_child_spawn: starts the child with `options` (which must pipe its standard error) and a reader
// thread that hands each of its lines to server_log_take(*log, line). Fails with Server "cannot start
// {program}: {reason}" when the child does not start, and with Server "cannot read the server's log:
// {reason}" when the reader does not (the child is killed then).
[[nodiscard]] std::expected<std::shared_ptr<ServerChild>, TranslationError> server_child_spawn(
    const base::ChildOptions& options, std::shared_ptr<ServerLog> log);

// child_stop: kills the child and waits until it has ended; failures of either step are ignored.
void child_stop(ServerChild& child);

// child_exit_status: how the child ended, from a non-blocking check; nullopt while it runs, when the check
// fails, and for no child (nullptr: the model runs in this process).
std::optional<base::ExitStatus> child_exit_status(ServerChild* child);

// exit_status_text: "exit code: {code}" (in decimal; in lower-case hex with "0x" when the code is negative)
// or "signal: {number}" for a child a signal ended.
std::string exit_status_text(const base::ExitStatus& status);

}  // namespace tavro::translate
