#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/fake/fake_gpu.h"
#include "platform/fake/fake_processes.h"
#include "platform/fake/fake_tcp_connections.h"

namespace tavro::platform {
namespace {

using ::testing::ElementsAre;

TEST(FakeProcesses, AnswersWhatWasSet) {
  FakeProcesses processes;
  const ProcessInfo app{.pid = 10, .parent_pid = 1, .exe_path = "/usr/bin/app", .name = "app"};
  const ProcessInfo hidden{.pid = 11, .parent_pid = 10, .exe_path = {}, .name = "kworker"};
  processes.set({app, hidden});
  EXPECT_THAT(processes.snapshot().value(), ElementsAre(app, hidden));
  EXPECT_EQ(processes.find(11), hidden);
  EXPECT_EQ(processes.image_path(10), std::filesystem::path("/usr/bin/app"));
  EXPECT_EQ(processes.image_path(11), std::nullopt);

  processes.remove(10);
  EXPECT_EQ(processes.find(10), std::nullopt);
  const Error broken{ErrorKind::Unavailable, "the process list could not be read"};
  processes.fail_snapshot(broken);
  EXPECT_EQ(processes.snapshot().error(), broken);
}

TEST(FakeTcpConnections, ServesTheScriptedRowsWithTheAskedOwners) {
  FakeTcpConnections table;
  EXPECT_TRUE(table.rows({}).value().empty());
  const TcpRow ours{
      .local_address = {127, 0, 0, 1}, .local_port = 8080, .state = kTcpListenState, .inode = 1, .owner = 7};
  const TcpRow theirs{
      .local_address = {127, 0, 0, 1}, .local_port = 8081, .state = kTcpListenState, .inode = 2, .owner = 9};
  table.set_rows(std::vector<TcpRow>{ours, theirs});
  const std::vector<std::uint32_t> asked{7};
  TcpRow unowned = theirs;
  unowned.owner.reset();
  EXPECT_THAT(table.rows(asked).value(), ElementsAre(ours, unowned));
  EXPECT_THAT(table.asked(), ElementsAre(std::vector<std::uint32_t>{}, asked));
  const Error broken{ErrorKind::Unavailable, "the socket table could not be read"};
  table.set_rows(std::unexpected(broken));
  EXPECT_EQ(table.rows(asked).error(), broken);
}

TEST(FakeGpuFacts, StartsUnknownThenAnswersWhatWasSet) {
  FakeGpuFacts gpu;
  EXPECT_TRUE(gpu.adapters().empty());
  EXPECT_EQ(gpu.free_memory(std::nullopt), std::nullopt);

  const GpuAdapter card{.index = 3, .name = "Test GPU", .dedicated_memory = 8ull << 30, .software = false};
  const GpuAdapter soft{.index = 4, .name = "Software", .dedicated_memory = 0, .software = true};
  gpu.set_adapters({card, soft});
  gpu.set_free_memory(3, 6ull << 30);
  EXPECT_THAT(gpu.adapters(), ElementsAre(card, soft));
  EXPECT_EQ(gpu.free_memory(std::nullopt), 6ull << 30) << "the first adapter is the default";
  EXPECT_EQ(gpu.free_memory(3), 6ull << 30);
  EXPECT_EQ(gpu.free_memory(4), std::nullopt);
  gpu.set_free_memory(3, std::nullopt);
  EXPECT_EQ(gpu.free_memory(3), std::nullopt);
}

}  // namespace
}  // namespace tavro::platform
