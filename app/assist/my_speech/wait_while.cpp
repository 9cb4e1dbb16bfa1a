#include "assist/my_speech/wait_while.h"

#include <algorithm>
#include <chrono>

namespace tavro::app::assist {
namespace {

constexpr base::Duration kCheck = std::chrono::milliseconds(100);
constexpr base::Duration kStopLook = std::chrono::milliseconds(50);

}  // namespace

bool wait_while(base::Clock& clock, const std::atomic<bool>& stop, const std::function<bool()>& condition,
                base::Duration timeout) {
  const base::SteadyTime deadline = clock.now() + timeout;
  while (condition()) {
    const base::SteadyTime now = clock.now();
    if (now >= deadline) return true;
    const base::SteadyTime next = std::min(now + kCheck, deadline);
    for (base::SteadyTime at = clock.now(); at < next; at = clock.now()) {
      clock.sleep_until(std::min(next, at + kStopLook));
      if (stop.load()) return false;
    }
  }
  return true;
}

}  // namespace tavro::app::assist
