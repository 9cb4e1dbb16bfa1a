/*
 * Runs the ring beside a std::deque that gets the same appends and drops, comparing size and
 * oldest sample at each step and the whole content at the end. Samples count upwards across
 * pieces, so a lost or misplaced one shows up as a wrong value.
 */
#include "sharing/phones/floor/sample_ring.h"

#include <cstddef>
#include <deque>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::app::sharing {
namespace {

// Everything queued, oldest first, read as the floor reads it: stretch by stretch.
std::vector<float> drained(SampleRing& ring) {
  std::vector<float> out;
  while (!ring.empty()) {
    const auto stretch = ring.front_stretch();
    EXPECT_FALSE(stretch.empty());
    out.insert(out.end(), stretch.begin(), stretch.end());
    ring.drop_front(stretch.size());
  }
  return out;
}

std::vector<float> counting(std::size_t from, std::size_t count) {
  std::vector<float> out(count);
  for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<float>(from + i);
  return out;
}

// Appends and partial drains that wrap around the ring's end and make it grow while wrapped keep the order.
TEST(SampleRing, KeepsTheOrderThroughWrapsAndGrowth) {
  SampleRing ring;
  std::deque<float> model;
  std::size_t next = 0;
  // The third append wraps in the 4,096-slot ring. The fifth grows it to 9,100, the sixth puts one
  // sample past the end at index 0, and the seventh grows the ring while it is wrapped.
  const std::size_t appends[] = {3000, 1000, 2500, 100, 9000, 1, 40'000, 7};
  const std::size_t drops[] = {2000, 1500, 0, 3000, 5000, 2, 30'000, 100'000};
  for (std::size_t step = 0; step < std::size(appends); ++step) {
    SCOPED_TRACE(step);
    const std::vector<float> piece = counting(next, appends[step]);
    next += piece.size();
    ring.append(piece);
    model.insert(model.end(), piece.begin(), piece.end());
    ASSERT_EQ(ring.size(), model.size());
    ASSERT_EQ(ring.front_stretch().front(), model.front());
    ring.drop_front(drops[step]);
    // Clamped as drop_front clamps: the last drop asks for 100,000 but only 14,106 are queued.
    model.erase(model.begin(), model.begin() + static_cast<std::ptrdiff_t>(std::min(drops[step], model.size())));
    ASSERT_EQ(ring.size(), model.size());
  }
  ring.append(counting(next, 5000));
  for (std::size_t i = 0; i < 5000; ++i) model.push_back(static_cast<float>(next + i));
  EXPECT_EQ(drained(ring), std::vector<float>(model.begin(), model.end()));
  EXPECT_TRUE(ring.front_stretch().empty());
}

}  // namespace
}  // namespace tavro::app::sharing
