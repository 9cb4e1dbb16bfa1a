/*
 * Keeps one running total of requests per thread: start arms it, record folds each request in, and
 * take hands the total out and disarms it.
 */
#include "translate/requests/request_timer.h"

#include <algorithm>
#include <limits>

namespace tavro::translate {

namespace {

struct ThreadTimer {
  bool armed = false;
  std::optional<RequestTimer> timer;  // armed: empty until the first request
};

thread_local ThreadTimer this_thread_timer;

// Adds in unsigned, so the sum cannot wrap before it is capped: 65,535 + 1 gives 65,535, not 0.
std::uint16_t saturating_sum(std::uint16_t a, std::uint16_t b) {
  const unsigned sum = static_cast<unsigned>(a) + b;
  return static_cast<std::uint16_t>(std::min<unsigned>(sum, std::numeric_limits<std::uint16_t>::max()));
}

}  // namespace

void request_timer_start() { this_thread_timer = {.armed = true, .timer = std::nullopt}; }

std::optional<RequestTimer> request_timer_take() {
  std::optional<RequestTimer> taken = std::move(this_thread_timer.timer);
  // Moving from an optional leaves it engaged, so this reset is what empties the timer, besides
  // disarming it.
  this_thread_timer = {};
  return taken;
}

void request_timer_record(base::SteadyTime asked_at, base::Duration wait, base::Duration run,
                          const PassedOver& passed_over) {
  ThreadTimer& state = this_thread_timer;
  if (!state.armed) return;
  if (!state.timer) {
    // The first request alone sets the asking time; later ones only add to the sums.
    state.timer = RequestTimer{asked_at, wait, run, 1, passed_over};
    return;
  }
  RequestTimer& timer = *state.timer;
  timer.total_wait += wait;
  timer.total_run += run;
  ++timer.requests;
  for (std::size_t i = 0; i < timer.passed_over.size(); ++i) {
    timer.passed_over[i] = saturating_sum(timer.passed_over[i], passed_over[i]);
  }
}

}  // namespace tavro::translate
