#include "base/log.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <utility>

namespace tavro::base {
namespace {

struct LogState {
  std::mutex mutex;  // held while a line is written, so that lines never interleave
  std::function<void(std::string_view)> sink;
};

// Never destroyed: threads may still log while the program's statics are torn down.
LogState& state() {
  static LogState* s = new LogState();
  return *s;
}

void write_all(int fd, std::string_view bytes) {
  // One write() normally takes the whole line; the loop only matters for lines longer than the pipe buffer
  // or a write cut short by a signal, and the mutex keeps other lines out of the gap.
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

void log_line(std::string_view component, std::string_view text) {
  std::string line;
  line.reserve(component.size() + text.size() + 3);
  line.append(component).append(": ").append(text);
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  if (s.sink) {
    s.sink(line);
    return;
  }
  line.push_back('\n');
  write_all(STDERR_FILENO, line);
}

bool trace_value_on(const char* value) {
  return value != nullptr && value[0] != '\0' && std::string_view(value) != "0";
}

bool trace_on(Trace which) {
  static const std::array<bool, 3> on = {
      trace_value_on(std::getenv("TAVRO_TRACE")),
      trace_value_on(std::getenv("TAVRO_TRACE_TEXT")),
      trace_value_on(std::getenv("TAVRO_THEME_LOG")),
  };
  return on[static_cast<std::size_t>(which)];
}

void set_log_sink(std::function<void(std::string_view line)> sink) {
  LogState& s = state();
  std::function<void(std::string_view)> previous;
  {
    std::lock_guard lock(s.mutex);
    previous = std::exchange(s.sink, std::move(sink));
  }
  // The old sink (and what it captured) is destroyed outside the lock.
}

LogCapture::LogCapture() {
  set_log_sink([this](std::string_view line) {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(line);
  });
}

LogCapture::~LogCapture() { set_log_sink(nullptr); }

std::vector<std::string> LogCapture::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

}  // namespace tavro::base
