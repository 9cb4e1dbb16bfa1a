// check_arrived: polls a session's hold on its other-side check until the start is no longer on its way, and
// answers the state it holds then (null: none was loaded). Fails the test when the start never ends.
#pragma once

#include <gtest/gtest.h>

#include "base/testing/eventually.h"
#include "engine/other_side/reverse_hold.h"

namespace tavro::engine::testing {

inline ReverseCheck* check_arrived(ReverseHold& hold) {
  ReverseCheck* state = nullptr;
  EXPECT_TRUE(base::testing::eventually([&] {
    state = hold.poll();
    return !hold.waiting();
  }));
  return state;
}

}  // namespace tavro::engine::testing
