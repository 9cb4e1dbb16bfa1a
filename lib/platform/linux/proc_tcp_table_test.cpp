#include "platform/linux/proc_tcp_table.h"

#include <unistd.h>

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::platform {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::string_view kHeading =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";
constexpr std::string_view kTail = " 00000000:00000000 00:00000000 00000000  1000        0 ";

std::string v4_line(std::string_view local, std::string_view remote, std::string_view state, std::string_view inode) {
  return "   0: " + std::string(local) + " " + std::string(remote) + " " + std::string(state) + std::string(kTail) +
         std::string(inode) + " 1 0000000000000000 100 0 0 10 0\n";
}

TEST(ProcTcpRows, ReadsBothEndsStateAndInode) {
  // 127.0.0.1:8080 listening; 192.168.0.23:443 connected from 10.0.0.5:54321 (D431).
  const std::string table = std::string(kHeading) + v4_line("0100007F:1F90", "00000000:0000", "0A", "101") +
                            v4_line("0500000A:D431", "1700A8C0:01BB", "01", "18446744073709551615");
  const std::vector<TcpRow> rows = proc_tcp_rows(table, false);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0],
            (TcpRow{.local_address = {127, 0, 0, 1}, .local_port = 8080, .state = kTcpListenState, .inode = 101}));
  EXPECT_EQ(rows[1], (TcpRow{.local_address = {10, 0, 0, 5},
                             .local_port = 54321,
                             .remote_address = {192, 168, 0, 23},
                             .remote_port = 443,
                             .state = 0x01,
                             .inode = 18446744073709551615u}));
}

TEST(ProcTcpRows, ReadsIpv6WordsInMachineOrder) {
  // ::1 on port 8080, and ::ffff:10.1.2.3 as a remote end.
  const std::string table =
      "   0: 00000000000000000000000001000000:1F90 0000000000000000FFFF00000302010A:0050 01 00000000:00000000 "
      "00:00000000 00000000     0        0 301 1 0 100 0 0 10 0\n";
  const std::vector<TcpRow> rows = proc_tcp_rows(table, true);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(rows[0].ipv6);
  EXPECT_EQ(rows[0].local_address, (std::array<std::uint8_t, 16>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(rows[0].remote_address,
            (std::array<std::uint8_t, 16>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 10, 1, 2, 3}));
  EXPECT_EQ(rows[0].remote_port, 80);
  EXPECT_EQ(rows[0].inode, 301u);
}

// Every line that does not parse is skipped, and the good line after it still counts.
TEST(ProcTcpRows, SkipsLinesThatDoNotParse) {
  struct Case {
    std::string_view what;
    std::string line;
  };
  const Case cases[] = {
      {"the heading", std::string(kHeading)},
      {"a short line", "   0: 0100007F:1F90 00000000:0000 0A\n"},
      {"garbage", "   5: garbage\n"},
      {"an empty line", "\n"},
      {"an address too short", v4_line("100007F:1F90", "00000000:0000", "0A", "7")},
      {"an address too long", v4_line("0100007F00:1F90", "00000000:0000", "0A", "7")},
      {"an IPv6 address in the IPv4 table",
       v4_line("00000000000000000000000001000000:1F90", "00000000:0000", "0A", "7")},
      {"no port", v4_line("0100007F", "00000000:0000", "0A", "7")},
      {"a port past 16 bits", v4_line("0100007F:11F90", "00000000:0000", "0A", "7")},
      {"a remote end that is not hex", v4_line("0100007F:1F90", "0000000G:0000", "0A", "7")},
      {"a state of three digits", v4_line("0100007F:1F90", "00000000:0000", "00A", "7")},
      {"an inode past 64 bits", v4_line("0100007F:1F90", "00000000:0000", "0A", "18446744073709551616")},
      {"a negative inode", v4_line("0100007F:1F90", "00000000:0000", "0A", "-1")},
  };
  const std::string good = v4_line("0100007F:1F91", "00000000:0000", "0A", "9");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<TcpRow> rows = proc_tcp_rows(c.line + good, false);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].inode, 9u);
  }
  EXPECT_THAT(proc_tcp_rows("", false), IsEmpty());
  // The last line may lack its line feed.
  EXPECT_EQ(proc_tcp_rows(good.substr(0, good.size() - 1), false).size(), 1u);
}

TEST(SocketInodesOf, ReadsNothingOfAProcessThatIsNotThere) {
  EXPECT_EQ(socket_inodes_of(0), std::nullopt);
  EXPECT_TRUE(socket_inodes_of(static_cast<std::uint32_t>(::getpid())).has_value());
}

}  // namespace
}  // namespace tavro::platform
