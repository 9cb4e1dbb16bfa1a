/*
 * Reads one descriptor on a dedicated thread and keeps its last lines. run() polls the descriptor
 * and an eventfd, take() cuts each chunk at line feeds into pending, and emit() cleans a finished
 * line, hands it to the callback and stores it. The State is shared by the reader and the owner:
 * the mutex guards lines and eof, while pending belongs to the reader alone. close() wakes the
 * reader through the eventfd, joins it and only then closes the descriptor.
 */
#include "base/stderr_tail.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <string_view>
#include <utility>

#include "base/log.h"
#include "base/text.h"

namespace tavro::base {

struct StderrTail::State {
  StderrTailOptions options;
  UniqueFd fd;
  UniqueFd stop;  // an eventfd: readable once close() wants the reader gone

  mutable std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::string> lines;
  bool eof = false;

  std::string pending;  // the line being read, at most max_line_bytes; reader thread only

  void emit() {
    std::string_view raw = pending;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    std::string line = utf8_lossy(raw);
    pending.clear();
    // Runs before the lock is taken, so the callback may call lines() without a deadlock and a
    // slow one does not hold up other threads that ask for the kept lines.
    if (options.on_line) {
      try {
        options.on_line(line);
      } catch (const std::exception& e) {
        log_line("tavro", "internal error in " + options.thread_name + ": " + e.what());
      } catch (...) {
        log_line("tavro", "internal error in " + options.thread_name + ": unknown exception");
      }
    }
    std::lock_guard lock(mutex);
    if (options.max_lines == 0) return;
    lines.push_back(std::move(line));
    while (lines.size() > options.max_lines) lines.pop_front();
  }

  void take(std::string_view chunk) {
    while (!chunk.empty()) {
      std::size_t end = chunk.find('\n');
      std::string_view segment = chunk.substr(0, end);
      // Room left under the cap; at zero the segment is dropped, but its line feed still ends the
      // line. With a cap of 4096 and 4000 bytes pending, a 200-byte segment adds 96.
      std::size_t room = options.max_line_bytes - std::min(options.max_line_bytes, pending.size());
      pending.append(segment.substr(0, room));
      if (end == std::string_view::npos) return;
      emit();
      chunk.remove_prefix(end + 1);
    }
  }

  void run() {
    std::string buffer(64 * 1024, '\0');
    for (;;) {
      pollfd fds[2] = {{.fd = fd.get(), .events = POLLIN, .revents = 0},
                       {.fd = stop.get(), .events = POLLIN, .revents = 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      // Checked before the stream, so close() wins over data that is ready; eof stays false.
      if (fds[1].revents != 0) return;  // closed: no end of file to report
      if (fds[0].revents == 0) continue;
      ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) break;  // end of file, or a read error, which ends the stream just the same
      take(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
    // The unfinished last line goes out before eof is set, so whoever wait_eof wakes finds it
    // already handled.
    if (!pending.empty()) emit();
    std::lock_guard lock(mutex);
    eof = true;
    changed.notify_all();
  }
};

StderrTail::StderrTail() = default;
StderrTail::StderrTail(StderrTail&&) noexcept = default;

StderrTail& StderrTail::operator=(StderrTail&& other) noexcept {
  if (this != &other) {
    close();
    state_ = std::move(other.state_);
    thread_ = std::move(other.thread_);
  }
  return *this;
}

StderrTail::~StderrTail() { close(); }

std::vector<std::string> StderrTail::lines() const {
  if (!state_) return {};
  std::lock_guard lock(state_->mutex);
  return {state_->lines.begin(), state_->lines.end()};
}

bool StderrTail::wait_eof(Duration timeout, Clock& clock) {
  if (!state_) return false;
  std::unique_lock lock(state_->mutex);
  State* state = state_.get();
  return clock.wait_for(lock, state->changed, timeout, [state] { return state->eof; });
}

void StderrTail::close() {
  if (!state_) return;
  std::uint64_t one = 1;
  [[maybe_unused]] auto n = ::write(state_->stop.get(), &one, sizeof one);
  // The reader uses fd until it ends, so the join must come before the reset; otherwise it could
  // poll a descriptor number already reused.
  thread_.join();
  state_->fd.reset();
}

Result<StderrTail> start_stderr_tail(UniqueFd fd, StderrTailOptions options) {
  if (!fd) return fail(ErrorKind::InvalidInput, "there is no stream to read");
  const Error cannot_start{ErrorKind::Unavailable, "the output reader could not start"};
  auto state = std::make_unique<StderrTail::State>();
  state->fd = std::move(fd);
  state->stop.reset(::eventfd(0, EFD_CLOEXEC));
  if (!state->stop) return std::unexpected(cannot_start);
  ThreadOptions thread_options;
  thread_options.name = options.thread_name;
  state->options = std::move(options);
  // The thread keeps this plain pointer; moving the unique_ptr, here or along with the StderrTail,
  // leaves the State at the same address.
  StderrTail::State* raw = state.get();
  auto thread = spawn_thread(std::move(thread_options), [raw] { raw->run(); });
  if (!thread) return std::unexpected(cannot_start);
  StderrTail tail;
  tail.state_ = std::move(state);
  tail.thread_ = std::move(*thread);
  return tail;
}

}  // namespace tavro::base
