#include "assist/scripted_lines.h"

#include <algorithm>
#include <chrono>

namespace tavro::app::assist {
namespace {

constexpr base::Duration kLinesStopLook = std::chrono::milliseconds(50);
constexpr base::Duration kIdlePeriod = std::chrono::milliseconds(500);

}  // namespace

bool wait_or_stop(base::Clock& clock, base::SteadyTime at, const std::atomic<bool>& stop) {
  for (;;) {
    if (stop.load()) return false;
    const base::SteadyTime now = clock.now();
    if (now >= at) return true;
    clock.sleep_until(std::min(at, now + kLinesStopLook));
  }
}

void scripted_lines_play(base::Clock& clock, const std::atomic<bool>& stop, const std::vector<ScriptedLine>& entries,
                         const std::function<void(const nlohmann::json&)>& send) {
  base::SteadyTime last = clock.now();
  for (const ScriptedLine& entry : entries) {
    if (!wait_or_stop(clock, last + entry.delay, stop)) return;
    send(entry.record);
    last = clock.now();
  }
  while (wait_or_stop(clock, clock.now() + kIdlePeriod, stop)) {
  }
}

}  // namespace tavro::app::assist
