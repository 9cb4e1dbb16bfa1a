#include "core/state/host_gate.h"

#include <thread>

#include <gtest/gtest.h>

#include "core/testing/core_inside.h"

namespace tavro::app::core {
namespace {

TEST(Gate, AWaiterIsWokenWhenTheGateOpensAndItStaysOpen) {
  Gate gate;
  EXPECT_FALSE(testing::CoreInside::is_open(gate));
  std::thread waiter([&gate] { gate_wait(gate); });
  gate_open(gate);
  waiter.join();
  EXPECT_TRUE(testing::CoreInside::is_open(gate));
  gate_wait(gate);  // open: returns at once
}

}  // namespace
}  // namespace tavro::app::core
