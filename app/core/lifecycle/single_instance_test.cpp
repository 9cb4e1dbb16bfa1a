#include "core/lifecycle/single_instance.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <future>
#include <map>

#include <gtest/gtest.h>

#include "assets/window_table.h"
#include "base/testing/temp_folder.h"
#include "core/app_context.h"

namespace tavro::app::core {
namespace {

base::EnvLookup env_of(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
    const auto found = vars.find(std::string(name));
    if (found == vars.end()) return std::nullopt;
    return found->second;
  };
}

TEST(SingleInstance, OnlyWithoutTavroConfigAndOutsidePreview) {
  EXPECT_TRUE(single_instance_wanted(env_of({{"HOME", "/h"}}), false));
  EXPECT_FALSE(single_instance_wanted(env_of({{"TAVRO_CONFIG", ""}}), false));
  EXPECT_FALSE(single_instance_wanted(env_of({{"TAVRO_CONFIG", "/a.json"}}), false));
  EXPECT_FALSE(single_instance_wanted(env_of({}), true));
}

TEST(SingleInstance, TheHandOverCarriesABoundedCountAndNothingElse) {
  EXPECT_EQ(hand_over_message(2), "2\n");
  EXPECT_EQ(hand_over_message(5'000'000'000ull), "999999999\n");
  EXPECT_EQ(read_hand_over("2\n"), 2u);
  EXPECT_EQ(read_hand_over("0\n"), 0u);
  EXPECT_EQ(read_hand_over("999999999\n"), 999'999'999u);
  for (const char* bad : {"", "\n", "2", "-1\n", "2 \n", "1234567890\n", "2\n3\n", "x\n", "2\r\n"}) {
    EXPECT_EQ(read_hand_over(bad), std::nullopt) << bad;
  }
}

TEST(SingleInstance, TheLockIsTakenOnceAcrossHolders) {
  base::testing::TempFolder folder{"tavro-instance"};
  InstanceLock first;
  InstanceLock second;
  EXPECT_TRUE(first.try_take(folder / "instance.lock"));
  EXPECT_FALSE(second.try_take(folder / "instance.lock"));
  EXPECT_FALSE(second.held());
}

TEST(SingleInstance, ASecondStartHandsItsCountToTheListeningInstance) {
  base::testing::TempFolder folder{"tavro-instance"};
  const auto socket_path = folder / "instance.socket";
  const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(server, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, socket_path.c_str());
  ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ASSERT_EQ(::listen(server, 1), 0);
  auto received = std::async(std::launch::async, [server] {
    const int peer = ::accept(server, nullptr, nullptr);
    char bytes[32] = {};
    const ssize_t n = ::recv(peer, bytes, sizeof(bytes), MSG_WAITALL);
    const bool same_user = peer_is_same_user(peer);
    ::close(peer);
    return std::make_pair(std::string(bytes, n > 0 ? static_cast<std::size_t>(n) : 0), same_user);
  });
  ASSERT_TRUE(hand_over(socket_path, 2));
  const auto [bytes, same_user] = received.get();
  EXPECT_EQ(bytes, "2\n");
  EXPECT_TRUE(same_user);
  ::close(server);

  EXPECT_FALSE(hand_over(folder / "nobody.socket", 1, std::chrono::milliseconds(0)));
}

TEST(AppContext, TheProgramsTableIsValidAndBrokenTablesAreRefused) {
  EXPECT_TRUE(app_context_build(assets::window_table(), {}));
  std::vector<assets::WindowDecl> twice(assets::window_table().begin(), assets::window_table().end());
  twice.push_back(twice.front());
  EXPECT_FALSE(app_context_build(twice, {}));
  std::vector<assets::WindowDecl> sizeless = {assets::WindowDecl{.label = "x"}};
  EXPECT_FALSE(app_context_build(sizeless, {}));
}

}  // namespace
}  // namespace tavro::app::core
