#include "assist/scripted_lines.h"

#include <algorithm>
#include <chrono>

namespace tavro::app::assist {
namespace {

constexpr base::Duration kLinesStopLook = std::chrono::milliseconds(50);
constexpr base::Duration kIdlePeriod = std::chrono::milliseconds(500);

}  // namespace

std::vector<ScriptedLine> scripted_lines_of(std::span<const engine_host::PreviewEntry> entries) {
  std::vector<ScriptedLine> lines;
  lines.reserve(entries.size());
  std::uint64_t last_ms = 0;
  for (const engine_host::PreviewEntry& entry : entries) {
    // A script's times never go back; an entry out of order plays at once rather than wrapping around.
    const std::uint64_t delay_ms = entry.at_ms > last_ms ? entry.at_ms - last_ms : 0;
    lines.push_back({.record = entry.payload, .delay = std::chrono::milliseconds(delay_ms)});
    last_ms = std::max(last_ms, entry.at_ms);
  }
  return lines;
}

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
