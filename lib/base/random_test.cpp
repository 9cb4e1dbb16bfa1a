#include "base/random.h"

#include <array>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace tavro::base {
namespace {

TEST(Random, HexHasTwoLowerCaseDigitsPerByte) {
  for (const std::size_t n : {0u, 1u, 16u, 33u}) {
    auto hex = random_hex(n);
    ASSERT_TRUE(hex.has_value());
    EXPECT_EQ(hex->size(), 2 * n);
    EXPECT_EQ(hex->find_first_not_of("0123456789abcdef"), std::string::npos) << *hex;
  }
}

TEST(Random, HexLowerEncodesEveryNibble) {
  EXPECT_EQ(hex_lower({0x00, 0x0F, 0xA5, 0xF0, 0xFF}), "000fa5f0ff");
  EXPECT_EQ(hex_lower({}), "");
}

TEST(Random, LargeRequestsAreFilledAndVary) {
  // Beyond the 256 bytes one getrandom call is guaranteed to return whole.
  auto bytes = random_bytes(100000);
  ASSERT_TRUE(bytes.has_value());
  ASSERT_EQ(bytes->size(), 100000u);
  // A buffer that was not filled would keep its zeros; real random bytes use every value.
  std::array<int, 256> counts{};
  for (const auto b : *bytes) ++counts[b];
  for (int v = 0; v < 256; ++v) EXPECT_GT(counts[v], 0) << v;
  EXPECT_LT(counts[0], 1000);

  std::set<std::string> tokens;
  for (int i = 0; i < 100; ++i) tokens.insert(*random_hex(16));
  EXPECT_EQ(tokens.size(), 100u);
}

}  // namespace
}  // namespace tavro::base
