#include "setup/install_checks.h"

#include <limits>

#include <gtest/gtest.h>

namespace tavro::app::setup {
namespace {

TEST(SpaceRefusal, TheMarginIsKeptFreeAndTheMegabytesRoundUp) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  const std::tuple<std::uint64_t, std::optional<std::uint64_t>, std::optional<std::string>> cases[] = {
      {0, 0, std::nullopt},                     // nothing to install
      {1'000'000, std::nullopt, std::nullopt},  // free space unknown
      {1'000'000, 501'000'000, std::nullopt},   // exactly the need and the margin
      {1'000'000, 500'999'999, "not enough free space: 1 MB needed"},
      {1'000'001, 501'000'000, "not enough free space: 2 MB needed"},
      {1, 0, "not enough free space: 1 MB needed"},
      {kMax, kMax - 1, "not enough free space: 18446744073710 MB needed"},  // the sum saturates
  };
  for (const auto& [need, free, expected] : cases) EXPECT_EQ(space_refusal(need, free), expected) << need;
}

}  // namespace
}  // namespace tavro::app::setup
