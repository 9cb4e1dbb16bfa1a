// wait_while: waits, on the clock, while `condition` holds: it is tested at once and then every 100 ms, each
// pause made of sleeps of at most 50 ms with the stop flag looked at after each. Answers false as soon as the
// flag is raised, true when the condition no longer holds or `timeout` has passed.
//
//   if (!wait_while(clock, *stop, [&] { return slot.engine_loading(); }, std::chrono::seconds(30))) return;
#pragma once

#include <atomic>
#include <functional>

#include "base/clock.h"

namespace tavro::app::assist {

bool wait_while(base::Clock& clock, const std::atomic<bool>& stop, const std::function<bool()>& condition,
                base::Duration timeout);

}  // namespace tavro::app::assist
