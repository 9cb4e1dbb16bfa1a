#include "base/child_capture.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tavro::base {
namespace {

// How long one wait for output or for the exit lasts before the limit is looked at again.
constexpr auto kSlice = std::chrono::milliseconds(50);

// The program's standard output: the first `limit` bytes are kept, the rest read and dropped, so that the
// program never blocks on a full pipe.
struct Output {
  UniqueFd fd;
  std::size_t limit = 0;
  std::string kept;
  bool cut = false;

  bool open() const { return fd.get() >= 0; }

  // read_ready: waits up to `timeout` for output and reads once; closes the stream at its end or on an
  // error. False when nothing came.
  bool read_ready(std::chrono::milliseconds timeout) {
    pollfd ready{.fd = fd.get(), .events = POLLIN, .revents = 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(timeout.count()));
    if (polled < 0 && errno != EINTR) {
      fd.reset();
      return false;
    }
    if (polled <= 0) return false;
    char buffer[16 * 1024];
    ssize_t got;
    do {
      got = ::read(fd.get(), buffer, sizeof buffer);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
      fd.reset();
      return true;
    }
    const std::size_t taken = std::min(limit - std::min(limit, kept.size()), static_cast<std::size_t>(got));
    kept.append(buffer, taken);
    if (taken < static_cast<std::size_t>(got)) cut = true;
    return true;
  }
};

std::chrono::milliseconds slice_until(SteadyTime deadline, Clock& clock) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock.now());
  return std::clamp(left, std::chrono::milliseconds(0), std::chrono::milliseconds(kSlice));
}

Error timed_out() { return Error{ErrorKind::Timeout, "the program did not end in time"}; }

}  // namespace

Result<Captured> run_captured(ChildOptions options, const CaptureLimits& limits) {
  Clock& clock = limits.clock != nullptr ? *limits.clock : system_clock();
  // The limit counts from before the start, so a program that hangs at once is held to it too.
  const SteadyTime deadline = deadline_after(clock.now(), limits.limit);
  options.stdout_mode = Stdio::Pipe;
  auto child = start_child(options);
  if (!child) return std::unexpected(child.error());
  Output out{.fd = child->take_stdout(), .limit = limits.output_limit};

  // Dropping the Child on a return below kills the program and whatever it started.
  while (out.open()) {
    if (clock.now() >= deadline) return std::unexpected(timed_out());
    if (out.read_ready(slice_until(deadline, clock))) continue;
    auto ended = child->try_wait();
    if (!ended) return std::unexpected(ended.error());
    if (ended->has_value()) {
      while (out.open() && clock.now() < deadline && out.read_ready(std::chrono::milliseconds(0))) {
      }
      break;
    }
  }
  while (true) {
    if (clock.now() >= deadline) return std::unexpected(timed_out());
    auto waited = child->wait_for(slice_until(deadline, clock));
    if (!waited) return std::unexpected(waited.error());
    if (waited->has_value()) return Captured{.status = **waited, .out = std::move(out.kept), .cut = out.cut};
  }
}

}  // namespace tavro::base
