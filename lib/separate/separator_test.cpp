/*
 * Builds a separator from a fixture model and checks its starting state, so a changed default
 * shows up here.
 */
#include "separate/separator.h"

#include <gtest/gtest.h>

#include "test_paths.h"

namespace tavro::separate {
namespace {

std::filesystem::path separator_fixture(const std::string& name) {
  return std::filesystem::path(TAVRO_SEPARATION_FIXTURES) / name;
}

TEST(VoiceSeparator, StartsAsTheEngineExpects) {
  auto separator = separator_new(separator_fixture("third"));
  ASSERT_TRUE(separator) << separator.error().display();
  EXPECT_EQ(separator->stream.layout, kLayout);
  EXPECT_FLOAT_EQ(separator->mix, 0.2f);
  EXPECT_TRUE(separator->enabled);
  // Nothing has been fed yet, so no input waits for its separated samples.
  EXPECT_TRUE(separator->delay.empty());
  EXPECT_EQ(separator->pace.slow_windows, 0u);
}

}  // namespace
}  // namespace tavro::separate
