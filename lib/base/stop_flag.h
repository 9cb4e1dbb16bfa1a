// The stop flag: how one thread asks a long call on another (a model load, a server start, a wait for a
// child) to give up early. Every library takes the same type; a call polls it between steps and ends with
// its library's "stopped" error once it is raised.
//
//   tavro::base::StopFlag stop{false};
//   std::thread loader([&] { auto model = load_model(config, stop); });
//   stop.store(true);   // the load ends at its next look
//
// Threads that share a flag beyond one call hold it by shared pointer (the engine's SharedFlag).
#pragma once

#include <atomic>

namespace tavro::base {

// StopFlag: raised (true) to ask for a stop; never lowered by the call that polls it.
using StopFlag = std::atomic<bool>;

}  // namespace tavro::base
