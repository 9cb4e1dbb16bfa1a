// The last lines a child process wrote to its stderr.
//
// A child's stderr pipe must be read all the time, or the child blocks once the pipe is full. A StderrTail
// reads it on its own named thread, cuts it into lines, keeps the last few (for an error message when the
// child fails) and can hand each line to a callback (to log it with a component prefix). Child output is
// outside input: every line is valid UTF-8 (bad bytes become U+FFFD) and no longer than a set size.
//
//   options.stderr_mode = tavro::base::Stdio::Pipe;
//   auto child = tavro::base::start_child(options);
//   ...
//   tavro::base::StderrTailOptions tail_options;
//   tail_options.thread_name = "tavro-llama-stderr";
//   tail_options.on_line = [](const std::string& line) { tavro::base::log_line("llama", line); };
//   auto tail = tavro::base::start_stderr_tail(child->take_stderr(), std::move(tail_options));
//   if (!tail) return std::unexpected(tail.error());
//   ...
//   auto status = child->wait();
//   tail->wait_eof(std::chrono::seconds(1));
//   if (!status->success()) report(tail->lines());
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/child.h"
#include "base/clock.h"
#include "base/error.h"
#include "base/thread.h"

namespace tavro::base {

struct StderrTailOptions {
  std::string thread_name = "tavro-stderr";  // the reader thread's full name; name it after the child
  std::size_t max_lines = 100;               // lines kept; older ones are dropped (0: keep none)
  // A line's bytes past this many are dropped (the rest of the line is still read), so one endless line
  // cannot take the memory; the cut may leave a U+FFFD where it splits a character.
  std::size_t max_line_bytes = 4096;
  // Called on the reader thread with each line, oldest first. What it throws is logged and reading goes on.
  std::function<void(const std::string& line)> on_line;
};

// StderrTail: a running reader of one descriptor. Lines end at "\n"; a "\r" before it is dropped; a last line
// without "\n" counts at end of file. Movable, not copyable; the reader stops and its thread is joined when
// the StderrTail is closed or destroyed.
class StderrTail {
 public:
  StderrTail();
  StderrTail(StderrTail&&) noexcept;
  StderrTail& operator=(StderrTail&&) noexcept;  // closes the reader held before
  StderrTail(const StderrTail&) = delete;
  StderrTail& operator=(const StderrTail&) = delete;
  ~StderrTail();  // close()

  // lines: a copy of the kept lines, oldest first. Safe from any thread.
  std::vector<std::string> lines() const;
  // wait_eof: blocks until the reader saw the end of the stream (every writer closed it) and took all lines, or
  // `timeout` passes on `clock`; returns whether it saw the end. Use it after the child
  // ended to be sure its last lines are in (a grandchild still holding the pipe keeps it open).
  bool wait_eof(Duration timeout, Clock& clock = system_clock());
  // close: stops reading at once (what is still unread is dropped), joins the thread and closes the
  // descriptor. Does nothing the second time. Not from on_line.
  void close();

 private:
  struct State;
  friend Result<StderrTail> start_stderr_tail(UniqueFd fd, StderrTailOptions options);
  std::unique_ptr<State> state_;
  Thread thread_;
};

// start_stderr_tail: starts reading `fd` (typically Child::take_stderr()); the StderrTail owns it from now.
// Fails with InvalidInput "there is no stream to read" when `fd` is empty and with Unavailable "the output
// reader could not start" when no thread or wake-up descriptor can be had (`fd` is closed then).
[[nodiscard]] Result<StderrTail> start_stderr_tail(UniqueFd fd, StderrTailOptions options = {});

}  // namespace tavro::base
