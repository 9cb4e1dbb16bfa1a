/*
 * Pins down how log lines become a port, a backend and an error tail. The first test feeds single
 * lines to the pure parser, while the other two drive a fresh log through server_log_take, where
 * the order of the lines decides the result. No server or thread is involved.
 */
#include "translate/server/server_log.h"

#include <gtest/gtest.h>

namespace tavro::translate {
namespace {

// Covers both ends of the range: 65535 is accepted, 65536 and 0 are not.
TEST(ServerLog, PortFromLogLines) {
  const std::pair<const char*, std::optional<std::uint16_t>> cases[] = {
      {"0.00.155.383 I srv  server_on_li: listening on http://127.0.0.1:36861", 36861},
      {"main: server is listening on http://127.0.0.1:8080 - starting the main loop", 8080},
      {"listening on somewhere, then 127.0.0.1:65535", 65535},
      {"listening on http://127.0.0.1:65536", std::nullopt},
      {"listening on http://127.0.0.1:99999999999999999999", std::nullopt},
      {"listening on http://127.0.0.1:", std::nullopt},
      {"listening on http://127.0.0.1:0", std::nullopt},
      {"127.0.0.1:8080 then listening on ", std::nullopt},  // the address must come after the words
      {"listening on http://0.0.0.0:8080", std::nullopt},
  };
  // The line is streamed into the failure message, since the loop shares one assertion among the
  // cases.
  for (const auto& [line, expected] : cases) EXPECT_EQ(port_from_log_line(line), expected) << line;
}

TEST(ServerLog, LearnsThePortOnceAndTheBackendUntilThen) {
  ServerLog log;
  server_log_take(log, "load_backend: loaded CPU backend from libggml-cpu.so");
  EXPECT_EQ(log.backend(), ServerBackend::Cpu);
  server_log_take(log, "ggml_cuda_init: found 1 CUDA devices:");
  EXPECT_EQ(log.backend(), ServerBackend::Cuda);  // a GPU replaces the CPU
  server_log_take(log, "load_backend: loaded CPU backend from libggml-cpu.so");
  EXPECT_EQ(log.backend(), ServerBackend::Cuda);  // and stays
  server_log_take(log, "srv  server_on_li: listening on http://127.0.0.1:8080");
  EXPECT_EQ(log.port(), 8080);
  // Both lines would change the log if they came before the first port.
  server_log_take(log, "srv  server_on_li: listening on http://127.0.0.1:9090");
  server_log_take(log, "ggml_vulkan: Found 1 Vulkan devices:");
  EXPECT_EQ(log.port(), 8080);  // lines after the port are only kept
  EXPECT_EQ(log.backend(), ServerBackend::Cuda);
}

TEST(ServerLog, KeepsTheLastTwentyLines) {
  ServerLog log;
  EXPECT_EQ(stderr_tail(log), "");
  for (int i = 1; i <= 21; ++i) server_log_take(log, "line " + std::to_string(i));
  const std::deque<std::string> lines = log.recent_lines();
  ASSERT_EQ(lines.size(), kServerLogLines);
  EXPECT_EQ(lines.front(), "line 2");
  EXPECT_EQ(lines.back(), "line 21");
  const std::string tail = stderr_tail(log);
  EXPECT_TRUE(tail.starts_with("line 2\nline 3\n")) << tail;
  EXPECT_TRUE(tail.ends_with("\nline 21")) << tail;
}

}  // namespace
}  // namespace tavro::translate
