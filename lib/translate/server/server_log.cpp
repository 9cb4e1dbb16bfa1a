/*
 * Keeps what the server child printed for two kinds of reader: a start that waits for the port and
 * backend, and failures that quote the last lines. Lines enter through server_log_take, which
 * searches each one until a port is stored and then only queues it. Writing and reading share one
 * mutex, and readers receive copies, so no reference into the log outlives the lock.
 */
#include "translate/server/server_log.h"

#include <utility>

namespace tavro::translate {

std::optional<std::uint16_t> ServerLog::port() const {
  std::lock_guard lock(mutex_);
  return listen_port_;
}

std::optional<ServerBackend> ServerLog::backend() const {
  std::lock_guard lock(mutex_);
  return seen_backend_;
}

std::deque<std::string> ServerLog::recent_lines() const {
  std::lock_guard lock(mutex_);
  return recent_lines_;
}

std::optional<std::uint16_t> port_from_log_line(std::string_view line) {
  constexpr std::string_view kListening = "listening on ";
  constexpr std::string_view kHost = "127.0.0.1:";
  const std::size_t listening = line.find(kListening);
  if (listening == std::string_view::npos) return std::nullopt;
  const std::size_t host = line.find(kHost, listening + kListening.size());
  if (host == std::string_view::npos) return std::nullopt;
  std::size_t at = host + kHost.size();
  const std::size_t digits = at;
  std::uint32_t port = 0;
  for (; at < line.size() && line[at] >= '0' && line[at] <= '9'; ++at) {
    // The range test follows each digit, so the value peaks at 655359 and cannot wrap:
    // 99999999999999999999 is refused at its fifth digit.
    port = port * 10 + static_cast<std::uint32_t>(line[at] - '0');
    if (port > 65535) return std::nullopt;
  }
  // Port 0 asks the system for a port; a server never listens on it.
  if (at == digits || port == 0) return std::nullopt;
  return static_cast<std::uint16_t>(port);
}

void server_log_take(ServerLog& log, std::string line) {
  std::lock_guard lock(log.mutex_);
  if (!log.listen_port_) {
    log.listen_port_ = port_from_log_line(line);
    // The line that brings the port is still searched for a backend.
    const std::optional<ServerBackend> backend = backend_from_log_line(line);
    if (backend && (!log.seen_backend_ || *log.seen_backend_ == ServerBackend::Cpu)) log.seen_backend_ = backend;
  }
  // The move comes last because both searches read the line.
  log.recent_lines_.push_back(std::move(line));
  while (log.recent_lines_.size() > kServerLogLines) log.recent_lines_.pop_front();
}

std::string stderr_tail(const ServerLog& log) {
  std::lock_guard lock(log.mutex_);
  std::string text;
  for (std::size_t i = 0; i < log.recent_lines_.size(); ++i) {
    if (i > 0) text += '\n';
    text += log.recent_lines_[i];
  }
  return text;
}

}  // namespace tavro::translate
