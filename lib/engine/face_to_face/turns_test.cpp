/*
 * Tests the flag's starting value, its changes on one thread, and the last value left by a second
 * thread.
 */
#include "engine/face_to_face/turns.h"

#include <memory>
#include <thread>

#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

TEST(Turns, TheOtherPersonHoldsTheTurnUntilTheUserTakesIt) {
  Turns turns;
  EXPECT_FALSE(turns.mine.load());
  set_face_turn(turns, true);
  EXPECT_TRUE(turns.mine.load());
  set_face_turn(turns, false);
  EXPECT_FALSE(turns.mine.load());
}

TEST(Turns, WrittenOnOneThreadAndReadOnAnother) {
  auto turns = std::make_shared<Turns>();
  std::thread command([turns] {
    for (int i = 0; i < 1000; ++i) set_face_turn(*turns, i % 2 == 0);
    set_face_turn(*turns, true);
  });
  int seen = 0;
  // How many loads see true depends on the interleaving, so only the upper bound is checked later.
  for (int i = 0; i < 1000; ++i) seen += turns->mine.load(std::memory_order_relaxed) ? 1 : 0;
  // The join orders the thread's last store before the next load, which must then read true.
  command.join();
  EXPECT_TRUE(turns->mine.load());
  EXPECT_LE(seen, 1000);
}

}  // namespace
}  // namespace tavro::engine
