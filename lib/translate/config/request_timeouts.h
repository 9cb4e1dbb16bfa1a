// The request time-outs of a started model, and the rules that make, adapt and grow them.
//
// A model on the CPU answers more slowly than one on a GPU, and an answer's time tells what to expect of the
// next one: the time-out of the next request follows three times the last answer's time, rising at once and
// falling slowly, and doubles after a request timed out.
//
//   RequestTimeouts timeouts = request_timeouts_new(std::chrono::seconds(20), ServerBackend::Cpu);  // 60, 120, 60 s
//   request_timeouts_adapt(timeouts, answer_took);   // after an answer
//   if (!request_timeouts_grow(timeouts)) give_up(); // after a time-out: false once at the maximum
//
// Plain values: the owner's lock guards them.
#pragma once

#include <chrono>
#include <optional>

#include "translate/config/server_backend.h"

namespace tavro::translate {

// RequestTimeouts: `min` <= `current` <= `max`; `current` is the time-out of the next chat request once the
// started model has answered one.
struct RequestTimeouts {
  std::chrono::nanoseconds min{};
  std::chrono::nanoseconds max{};
  std::chrono::nanoseconds current{};

  friend bool operator==(const RequestTimeouts&, const RequestTimeouts&) = default;
};

// request_timeouts_new: from the base time-out t: (t, 3t, t) on a GPU backend, (t, 6t, t) when the backend is
// unknown, (3t, 6t, 3t) on the CPU. Saturates instead of overflowing; a negative t counts as 0.
RequestTimeouts request_timeouts_new(std::chrono::nanoseconds t, std::optional<ServerBackend> backend);

// request_timeouts_adapt: after an answer that took d: the target is 3d clamped to [min, max]; `current`
// becomes the target when that is not below it, else falls by a quarter of the gap (to the nanosecond).
void request_timeouts_adapt(RequestTimeouts& timeouts, std::chrono::nanoseconds d);

// request_timeouts_grow: after a time-out: when `current` < `max`, `current` becomes min(2 current, max) and
// the result is true; otherwise nothing changes and the result is false.
bool request_timeouts_grow(RequestTimeouts& timeouts);

}  // namespace tavro::translate
