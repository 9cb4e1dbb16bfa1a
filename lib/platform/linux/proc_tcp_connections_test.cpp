#include "platform/linux/proc_tcp_connections.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "platform/linux/test_sockets.h"

namespace tavro::platform {
namespace {

const std::uint32_t kSelf = static_cast<std::uint32_t>(::getpid());

// The rows of `table` with a local or remote end at `port`, for the asked `owners`.
std::vector<TcpRow> rows_at(TcpConnections& table, std::uint16_t port, std::vector<std::uint32_t> owners) {
  auto rows = table.rows(owners);
  EXPECT_TRUE(rows) << rows.error().message;
  std::vector<TcpRow> found;
  if (!rows) return found;
  std::copy_if(rows->begin(), rows->end(), std::back_inserter(found),
               [&](const TcpRow& row) { return row.local_port == port || row.remote_port == port; });
  return found;
}

// A folder laid out as /proc: the tables and the descriptors of two processes.
TEST(ProcTcpConnections, ReadsTheTablesAndTheDescriptorLinksItIsGiven) {
  base::testing::TempFolder proc;
  constexpr std::string_view kTail = " 00000000:00000000 00:00000000 00000000  1000        0 ";
  proc.file("net/tcp", std::string("  sl  local_address rem_address   st ...\n") +
                           "   0: 0100007F:1F90 00000000:0000 0A" + std::string(kTail) + "101 1 0\n" +
                           "   1: 0100007F:D431 0100007F:1F90 01" + std::string(kTail) + "102 1 0\n" +
                           "   2: 0100007F:D432 0100007F:1F90 06" + std::string(kTail) + "0 1 0\n");
  std::filesystem::create_directories(proc / "7/fd");
  std::filesystem::create_directories(proc / "8/fd");
  std::filesystem::create_symlink("socket:[101]", proc / "7/fd/3");
  std::filesystem::create_symlink("/dev/null", proc / "7/fd/4");
  std::filesystem::create_symlink("socket:[102]", proc / "8/fd/3");
  std::filesystem::create_symlink("socket:[101]", proc / "8/fd/4");  // inherited: the first asked keeps it
  auto table = linux_tcp_connections(proc.path());

  // No tcp6 (IPv6 off): the IPv4 rows alone, no failure. A process without /proc entries owns nothing; a
  // closing socket (inode 0) has no owner.
  auto rows = table->rows(std::vector<std::uint32_t>{9, 7, 8});
  ASSERT_TRUE(rows) << rows.error().message;
  ASSERT_EQ(rows->size(), 3u);
  EXPECT_EQ((*rows)[0].owner, 7u);
  EXPECT_EQ((*rows)[1].owner, 8u);
  EXPECT_EQ((*rows)[2].owner, std::nullopt);
  EXPECT_EQ(table->rows(std::vector<std::uint32_t>{8, 7}).value()[0].owner, 8u);

  proc.write("net/tcp6", "   0: 00000000000000000000000001000000:1F90 00000000000000000000000000000000:0000 0A" +
                             std::string(kTail) + "103 1 0\n");
  rows = table->rows(std::vector<std::uint32_t>{7});
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 4u);
  EXPECT_TRUE(rows->back().ipv6);
  EXPECT_EQ(rows->back().inode, 103u);

  std::filesystem::remove(proc / "net/tcp");
  EXPECT_EQ(table->rows(std::vector<std::uint32_t>{7}).error(),
            (Error{ErrorKind::Unavailable, "the socket table could not be read"}));
}

TEST(ProcTcpConnections, ListsOwnListenersOfBothFamilies) {
  auto table = linux_tcp_connections();
  struct Case {
    const char* address;
    bool ipv6;
    std::array<std::uint8_t, 16> bytes;
  };
  const Case cases[] = {
      {"127.0.0.1", false, {127, 0, 0, 1}},
      {"0.0.0.0", false, {}},
      {"::1", true, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
  };
  // The listener's own rows: on a busy machine other processes' sockets may use the same port number at another
  // address, or as their remote end.
  auto listener_rows = [&table](const Case& c, std::uint16_t port, std::vector<std::uint32_t> owners) {
    std::vector<TcpRow> rows = rows_at(*table, port, std::move(owners));
    std::erase_if(rows, [&](const TcpRow& row) {
      return row.local_port != port || row.ipv6 != c.ipv6 || row.local_address != c.bytes;
    });
    return rows;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    TestListener listener(c.address);
    ASSERT_NE(listener.port(), 0);
    const std::vector<TcpRow> rows = listener_rows(c, listener.port(), {kSelf});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].ipv6, c.ipv6);
    EXPECT_EQ(rows[0].local_address, c.bytes);
    EXPECT_EQ(rows[0].state, kTcpListenState);
    EXPECT_EQ(rows[0].remote_port, 0);
    EXPECT_EQ(rows[0].owner, kSelf);

    // Not asked about: the same row without an owner. Closed: gone.
    const std::vector<TcpRow> unasked = listener_rows(c, listener.port(), {});
    ASSERT_EQ(unasked.size(), 1u);
    EXPECT_EQ(unasked[0].owner, std::nullopt);
    const std::uint16_t port = listener.port();
    listener.close();
    EXPECT_TRUE(listener_rows(c, port, {kSelf}).empty());
  }
}

TEST(ProcTcpConnections, FindsAChildsConnectionOnlyWhenAskedAboutIt) {
  auto table = linux_tcp_connections();
  TestListener listener("127.0.0.1");
  ASSERT_NE(listener.port(), 0);
  auto child = connect_from_child(listener, 1);
  ASSERT_TRUE(child) << child.error().message;
  ASSERT_TRUE(listener.accept());
  const auto child_pid = static_cast<std::uint32_t>(child->pid());

  auto connected_end = [&](const std::vector<TcpRow>& rows) {
    // The child's end: established, its remote end the listener's port. A connection another process made earlier
    // to the same port number may still wait out its close (TIME_WAIT, no owner): not the child's.
    constexpr std::uint8_t kEstablished = 0x01;
    auto it = std::find_if(rows.begin(), rows.end(), [&](const TcpRow& row) {
      return row.remote_port == listener.port() && row.state == kEstablished;
    });
    EXPECT_NE(it, rows.end());
    return it == rows.end() ? TcpRow{} : *it;
  };
  EXPECT_EQ(connected_end(rows_at(*table, listener.port(), {kSelf})).owner, std::nullopt);
  const TcpRow held = connected_end(rows_at(*table, listener.port(), {kSelf, child_pid}));
  EXPECT_EQ(held.owner, child_pid);
  EXPECT_EQ(held.remote_address, (std::array<std::uint8_t, 16>{127, 0, 0, 1}));

  // The accepted end is this process's; the listener too.
  const std::vector<TcpRow> rows = rows_at(*table, listener.port(), {kSelf, child_pid});
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const TcpRow& row) { return row.owner == kSelf; }), 2);

  // A process that ended holds nothing, and asking about it is no failure.
  ASSERT_TRUE(child->kill());
  ASSERT_TRUE(child->wait());
  const std::vector<TcpRow> after = rows_at(*table, listener.port(), {kSelf, child_pid});
  EXPECT_TRUE(std::none_of(after.begin(), after.end(), [&](const TcpRow& row) { return row.owner == child_pid; }));
}

}  // namespace
}  // namespace tavro::platform
