// Running a program to its end within a time limit and keeping what it printed: the small system queries
// (the GPU probe's nvidia-smi, the problem report's display adapters) whose answer is their standard output.
//
//   tavro::base::ChildOptions query{.program = "/usr/bin/lspci", .args = {"-vmm", "-k"}};
//   auto run = tavro::base::run_captured(query, {.limit = std::chrono::seconds(10)});
//   if (run && run->status.success()) parse(run->out);
//
// A program that does not end within the limit is killed with everything it started: a wedged query must not
// hold its caller for ever. Blocks the calling thread; never call it on the user interface thread.
#pragma once

#include <cstddef>
#include <string>

#include "base/child.h"
#include "base/clock.h"
#include "base/error.h"

namespace tavro::base {

struct CaptureLimits {
  Duration limit = std::chrono::seconds(10);  // from before the start to the program's end
  std::size_t output_limit = 1 << 20;         // the bytes of standard output kept; the rest is read and dropped
  Clock* clock = nullptr;                     // times the limit; system_clock() when null
};

// Captured: how the program ended and the standard output it wrote (at most `output_limit` bytes of it).
struct Captured {
  ExitStatus status;
  std::string out;
  bool cut = false;  // it wrote more than `output_limit`
};

// run_captured: starts `options` with its standard output piped (its standard error and input as the options
// say), reads the output to its end and waits for the exit. A program that exits while something it started
// still holds the output open is not waited for beyond what is already there. Fails with start_child's error,
// with Timeout "the program did not end in time" once the limit passes (the program killed and reaped), or
// with Internal when waiting for it fails.
[[nodiscard]] Result<Captured> run_captured(ChildOptions options, const CaptureLimits& limits);

}  // namespace tavro::base
