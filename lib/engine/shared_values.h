// The small shared values of a running session: flags that several threads read and set, and lock-guarded
// slots taken and replaced whole.
//
//   SharedFlag stop = make_flag(false);
//   std::thread worker([stop] { while (!flag_is_set(stop)) work(); });
//   raise_flag(stop);              // also wakes threads blocked in stop->wait(false)
//
// A flag is one atomic boolean; its readers need no ordering beyond the value itself.
#pragma once

#include <atomic>
#include <memory>

#include "base/clock.h"

namespace tavro::engine {

// SharedFlag: a boolean shared by reference count between the threads of a session. A session's stop flag is
// one; what it points to is the base::StopFlag that the lower libraries' long calls poll.
using SharedFlag = std::shared_ptr<std::atomic<bool>>;

// make_flag: a new flag holding `initial`.
SharedFlag make_flag(bool initial);

// flag_is_set: the flag's value; false for a null flag.
bool flag_is_set(const SharedFlag& flag);

// store_flag: sets the flag to `value` and wakes every thread waiting on it; does nothing for a null flag.
void store_flag(const SharedFlag& flag, bool value);

// raise_flag: store_flag(flag, true).
void raise_flag(const SharedFlag& flag);

// deadline_or_stop: gives way when the stop flag has risen or `deadline` has passed on `clock`.
bool deadline_or_stop(const SharedFlag& stop, base::SteadyTime deadline, const base::Clock& clock);

}  // namespace tavro::engine
