// The rehearsal's watch over a model load: while the calling thread waits for the shared translation engine, the
// watchdog raises the load's give-up flag once the step is asked to stop, the rehearsal was stopped from outside,
// or the step's deadline passes; the load then gives up. It looks every 10 ms on the clock it is given and ends
// as soon as the load is over.
//
//   LoadWatch watch;
//   base::StopFlag give_up{false};
//   base::Thread dog = ...spawn([&] { rehearsal_watchdog(watch, *stop, model.closed, limit, give_up, clock); });
//   auto engine = translate::shared_engine_get(config, translate::UserKind::Application, give_up);
//   watch.finish();   // the watchdog returns at once; then join it
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "base/clock.h"
#include "base/stop_flag.h"

namespace tavro::app::meeting {

// kWatchdogLook: how often the watchdog looks.
inline constexpr base::Duration kWatchdogLook = std::chrono::milliseconds(10);

// LoadWatch: the load's end, told to the watchdog (which waits on it between looks).
struct LoadWatch {
  std::mutex mutex;
  std::condition_variable woken;
  bool finished = false;

  // finish: the load returned; wakes the watchdog.
  void finish();
};

// rehearsal_watchdog: returns at once when the load finished; otherwise looks every kWatchdogLook: a stop
// requested, the rehearsal stopped, or `deadline` reached raises `give_up` and returns; the load finishing
// meanwhile returns without raising it.
void rehearsal_watchdog(LoadWatch& watch, const std::atomic<bool>& stop_requested, const std::atomic<bool>& stopped,
                        base::SteadyTime deadline, base::StopFlag& give_up, base::Clock& clock);

}  // namespace tavro::app::meeting
