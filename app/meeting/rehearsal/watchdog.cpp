/*
 * Lets a model load's end and the reasons to abandon it race under one mutex, so that a single
 * outcome ends the watch.
 */
#include "meeting/rehearsal/watchdog.h"

#include <algorithm>

namespace tavro::app::meeting {

void LoadWatch::finish() {
  {
    std::lock_guard held(mutex);
    finished = true;
  }
  woken.notify_all();
}

void rehearsal_watchdog(LoadWatch& watch, const std::atomic<bool>& stop_requested, const std::atomic<bool>& stopped,
                        base::SteadyTime deadline, base::StopFlag& give_up, base::Clock& clock) {
  std::unique_lock lock(watch.mutex);
  if (watch.finished) return;
  for (;;) {
    if (stop_requested.load() || stopped.load() || clock.now() >= deadline) break;
    // The smaller time wins: with 25 ms allowed, looks fall at 10, 20 and 25 ms.
    const base::SteadyTime next = std::min(deadline, base::deadline_after(clock.now(), kWatchdogLook));
    if (clock.wait_until(lock, watch.woken, next, [&] { return watch.finished; })) return;
  }
  give_up.store(true);
}

}  // namespace tavro::app::meeting
