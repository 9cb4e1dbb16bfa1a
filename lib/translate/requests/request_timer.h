// The request timer of a thread: how long its model requests waited for their turns and ran, and whom they
// waited behind.
//
// The live engine's translation worker arms it before the requests of one line and takes it afterwards; the
// chat calls ("translate/requests/model_chat.h") record every request on the thread that made it.
//
//   request_timer_start();
//   auto answer = chat(engine, messages, 300);
//   if (auto timer = request_timer_take()) report(timer->total_wait, timer->total_run, timer->requests);
//
// Thread-local: one thread's timer holds only that thread's requests; no lock.
#pragma once

#include <cstdint>
#include <optional>

#include "base/clock.h"
#include "translate/requests/request_queue.h"

namespace tavro::translate {

// RequestTimer: the requests recorded since the timer was armed.
struct RequestTimer {
  base::SteadyTime first_asked_at{};  // when the first of them asked for its turn
  base::Duration total_wait{};        // summed time from asking to getting the model
  base::Duration total_run{};         // summed time from getting the model to the answer
  std::uint32_t requests = 0;
  PassedOver passed_over{};  // summed, saturating at 65,535

  friend bool operator==(const RequestTimer&, const RequestTimer&) = default;
};

// request_timer_start: arms the calling thread's timer, empty.
void request_timer_start();

// request_timer_take: the calling thread's timer when at least one request was recorded since it was armed,
// else nullopt; either way the timer is no longer armed.
std::optional<RequestTimer> request_timer_take();

// request_timer_record: records one request of the calling thread (nothing when its timer is not armed): it
// asked at `asked_at`, waited `wait`, ran `run`, and passed over `passed_over`.
void request_timer_record(base::SteadyTime asked_at, base::Duration wait, base::Duration run,
                          const PassedOver& passed_over);

}  // namespace tavro::translate
