/*
 * Makes and moves the three time-outs; multiplications go through times(), so a huge duration
 * stops at the largest value instead of overflowing.
 */
#include "translate/config/request_timeouts.h"

#include <algorithm>
#include <limits>

namespace tavro::translate {

namespace {

using std::chrono::nanoseconds;

nanoseconds times(nanoseconds d, long factor) {
  const auto limit = std::numeric_limits<nanoseconds::rep>::max();
  if (d.count() <= 0) return nanoseconds(0);
  // Dividing the limit first keeps the test itself from overflowing; factor must be above zero.
  if (d.count() > limit / factor) return nanoseconds(limit);
  return d * factor;
}

}  // namespace

RequestTimeouts request_timeouts_new(nanoseconds t, std::optional<ServerBackend> backend) {
  t = std::max(t, nanoseconds(0));
  if (!backend) return {t, times(t, 6), t};
  if (*backend == ServerBackend::Cpu) return {times(t, 3), times(t, 6), times(t, 3)};
  return {t, times(t, 3), t};
}

void request_timeouts_adapt(RequestTimeouts& timeouts, nanoseconds d) {
  // The inner max keeps the upper bound from lying below the lower one, which std::clamp does not
  // allow.
  const nanoseconds target = std::clamp(times(d, 3), timeouts.min, std::max(timeouts.min, timeouts.max));
  if (target >= timeouts.current) {
    timeouts.current = target;
  } else {
    timeouts.current -= (timeouts.current - target) / 4;
  }
}

bool request_timeouts_grow(RequestTimeouts& timeouts) {
  if (timeouts.current >= timeouts.max) return false;
  timeouts.current = std::min(times(timeouts.current, 2), timeouts.max);
  return true;
}

}  // namespace tavro::translate
