// What the llama.cpp server child wrote to its standard error: the listening port, the compute backend, and
// its last lines for error messages.
//
// The child's reader thread hands every line to server_log_take; the start waits for `listen_port`, and
// failures quote stderr_tail.
//
//   auto log = std::make_shared<ServerLog>();
//   server_log_take(*log, "srv  server_on_li: listening on http://127.0.0.1:36861");
//   log->port();            // 36861
//   stderr_tail(*log);      // the kept lines joined with "\n"
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "translate/config/server_backend.h"

namespace tavro::translate {

// The lines a ServerLog keeps.
inline constexpr std::size_t kServerLogLines = 20;

// ServerLog: shared by the reader thread and the server's handle; every member function takes its lock.
class ServerLog {
 public:
  // port: the port the server said it listens on; nullopt until seen.
  std::optional<std::uint16_t> port() const;
  // backend: the compute backend the server reported before its port; nullopt until seen.
  std::optional<ServerBackend> backend() const;
  // recent_lines: the last kServerLogLines lines, oldest first.
  std::deque<std::string> recent_lines() const;

 private:
  friend void server_log_take(ServerLog& log, std::string line);
  friend std::string stderr_tail(const ServerLog& log);

  mutable std::mutex mutex_;
  std::deque<std::string> recent_lines_;
  std::optional<std::uint16_t> listen_port_;
  std::optional<ServerBackend> seen_backend_;
};

// port_from_log_line: the port in a line that says "listening on " and, further on, "127.0.0.1:" followed by
// ASCII digits; nullopt when there is no such line, no digits, or the number is 0 or above 65535.
std::optional<std::uint16_t> port_from_log_line(std::string_view line);

// server_log_take: stores one line of the child's standard error (valid UTF-8, without its line break). Until
// the port is known it also looks at the line: a port found is kept for good, and a backend found replaces the
// recorded one when that is none or Cpu (a GPU kind, once recorded, stays). The oldest line goes once
// kServerLogLines are held.
void server_log_take(ServerLog& log, std::string line);

// stderr_tail: the kept lines joined with "\n" ("" when there are none).
std::string stderr_tail(const ServerLog& log);

}  // namespace tavro::translate
