// A TCP socket table for tests: it serves the rows the test scripted. See "platform/tcp_connections.h".
//
//   tavro::platform::FakeTcpConnections table;
//   table.set_rows({{.local_address = {127, 0, 0, 1}, .local_port = 8080, .state = kTcpListenState, .owner = 7}});
//   code_under_test(table);
//   EXPECT_EQ(table.asked().size(), 1u);
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/tcp_connections.h"

namespace tavro::platform {

// FakeTcpConnections: thread-safe. Serves no rows until set_rows. As the real table, a row's owner is kept only
// when it is among the asked processes.
class FakeTcpConnections final : public TcpConnections {
 public:
  // set_rows: what every later call gets (rows, or an error).
  void set_rows(Result<std::vector<TcpRow>> rows);
  // asked: the owner lists asked for so far, in order.
  std::vector<std::vector<std::uint32_t>> asked() const;

  [[nodiscard]] Result<std::vector<TcpRow>> rows(std::span<const std::uint32_t> owners) override;

 private:
  mutable std::mutex mutex_;
  Result<std::vector<TcpRow>> rows_;
  std::vector<std::vector<std::uint32_t>> asked_;
};

}  // namespace tavro::platform
