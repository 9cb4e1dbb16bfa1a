/*
 * Starts the server process, pairs it with a thread that drains its standard error, and offers
 * stop and status checks on the pair. server_child_spawn builds both halves and moves them into
 * one shared ServerChild; the process handle is then used under the mutex, while the log reader is
 * reached without it. Teardown runs in a fixed order: the process ends first, then the reader is
 * closed.
 */
#include "translate/server/server_child.h"

#include <cstdio>
#include <utility>

namespace tavro::translate {

namespace {

constexpr std::size_t kLogLineBytes = 4096;

}  // namespace

ServerChild::ServerChild(base::Child child, base::StderrTail tail) : tail_(std::move(tail)), child_(std::move(child)) {}

ServerChild::~ServerChild() {
  // Ending the process first closes its end of the pipe, so the reader is not closed while the
  // server still writes to it.
  child_stop(*this);
  tail_.close();
}

std::int32_t ServerChild::pid() const {
  std::lock_guard lock(mutex_);
  return child_.pid();
}

// Takes no lock, so a long wait here does not hold up pid, child_stop or child_exit_status.
bool ServerChild::wait_log_end(std::chrono::nanoseconds timeout) { return tail_.wait_eof(timeout); }

std::expected<std::shared_ptr<ServerChild>, TranslationError> server_child_spawn(const base::ChildOptions& options,
                                                                                 std::shared_ptr<ServerLog> log) {
  auto child = base::start_child(options);
  if (!child)
    return std::unexpected(TranslationError::server("cannot start " + options.program + ": " + child.error().message));
  base::StderrTailOptions tail_options;
  tail_options.thread_name = "tavro-llama-server-log";
  tail_options.max_lines = 0;  // the ServerLog keeps the lines
  tail_options.max_line_bytes = kLogLineBytes;
  // The callback owns a share of the log, so the log outlives the caller's own reference for as
  // long as the reader may deliver lines.
  tail_options.on_line = [log = std::move(log)](const std::string& line) { server_log_take(*log, line); };
  auto tail = base::start_stderr_tail(child->take_stderr(), std::move(tail_options));
  if (!tail) {
    // Without a reader the child would block on a full pipe, and its port would never be known.
    return std::unexpected(TranslationError::server("cannot read the server's log: " + tail.error().message));
  }
  return std::make_shared<ServerChild>(std::move(*child), std::move(*tail));
}

void child_stop(ServerChild& child) {
  // Held through kill and wait, so no status check or pid call touches the handle while the
  // process is being reaped.
  std::lock_guard lock(child.mutex_);
  [[maybe_unused]] auto killed = child.child_.kill();
  [[maybe_unused]] auto waited = child.child_.wait();
}

std::optional<base::ExitStatus> child_exit_status(ServerChild* child) {
  if (child == nullptr) return std::nullopt;
  std::lock_guard lock(child->mutex_);
  // The outer level of the result is a failed check, the inner one an empty value for a process
  // that still runs; both reach the caller as nullopt.
  auto status = child->child_.try_wait();
  if (!status) return std::nullopt;
  return *status;
}

std::string exit_status_text(const base::ExitStatus& status) {
  if (status.signal) return "signal: " + std::to_string(*status.signal);
  // A status with neither signal nor code reads as "exit code: 0".
  const int code = status.code.value_or(0);
  if (code >= 0) return "exit code: " + std::to_string(code);
  char hex[16];
  // The cast shows the bit pattern: -1 becomes 0xffffffff and -1073741819 becomes 0xc0000005. The
  // longest text is 10 characters and a terminator, which fits the buffer.
  std::snprintf(hex, sizeof hex, "0x%x", static_cast<unsigned>(code));
  return std::string("exit code: ") + hex;
}

}  // namespace tavro::translate
