// What the floor's operations and its tick share.
#pragma once

#include <cstdint>

#include "base/clock.h"
#include "sharing/phones/floor/phones_floor.h"

namespace tavro::app::sharing::internal {

// floor_since: `now` minus `then`, zero when `then` is later.
inline base::Duration floor_since(base::SteadyTime now, base::SteadyTime then) {
  return now > then ? now - then : base::Duration::zero();
}

// floor_forget_hands_free: removes the phone's holder and level entries and its pieces, undecided and decided.
void floor_forget_hands_free(PhonesFloor& floor, std::uint32_t phone);

}  // namespace tavro::app::sharing::internal
