// A call that pauses on a manual clock, run on a thread of its own while the test decides when time moves.
//
//   PacedCall<PostResult> call(clock, [&] { return gemini_post(client, model, method, messages, 300, {}); });
//   ASSERT_TRUE(call.await_pause());             // asleep on the clock after the first 503
//   clock.advance(799ms);
//   ASSERT_TRUE(call.await_pause());             // still asleep
//   clock.advance(1ms);
//   PostResult result = call.result();           // the second attempt's outcome
//
// paced_run does this for a given number of pauses. result() waits for the call (at most 10 s of real time); a call
// still asleep then is a test failure, and the clock is moved on until the call ends, so that the test fails instead of
// hanging.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <future>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "base/clock.h"

namespace tavro::cloud::fakes {

template <class T>
class PacedCall {
 public:
  PacedCall(base::ManualClock& clock, std::function<T()> call) : clock_(clock), future_(promise_.get_future()) {
    thread_ = std::thread([this, call = std::move(call)] { promise_.set_value(call()); });
  }
  PacedCall(const PacedCall&) = delete;
  PacedCall& operator=(const PacedCall&) = delete;
  ~PacedCall() { finish(); }

  // await_pause: true once the call is asleep on the clock; false when it ended instead.
  bool await_pause() const {
    while (clock_.waiters() == 0) {
      if (future_.wait_for(std::chrono::milliseconds(1)) == std::future_status::ready) return false;
    }
    return true;
  }

  // result: the call's outcome, once it has ended.
  T result() {
    finish();
    return future_.get();
  }

 private:
  void finish() {
    if (!thread_.joinable()) return;
    if (future_.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << "the call did not end: it waits on the clock";
      while (future_.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        clock_.advance(std::chrono::hours(1));
      }
    }
    thread_.join();
  }

  base::ManualClock& clock_;
  std::promise<T> promise_;
  std::future<T> future_;
  std::thread thread_;
};

// paced_run: `call`'s outcome, its `pauses` pauses of `pause` each answered on `clock`: every pause is checked
// to hold the call back (the count `sent` gives stays as it was) until its last millisecond has passed.
template <class T>
T paced_run(base::ManualClock& clock, std::function<T()> call, int pauses, base::Duration pause,
            const std::function<std::size_t()>& sent) {
  PacedCall<T> running(clock, std::move(call));
  for (int i = 0; i < pauses; ++i) {
    if (!running.await_pause()) {
      ADD_FAILURE() << "the call ended without pause " << i + 1;
      break;
    }
    const std::size_t before = sent();
    clock.advance(pause - std::chrono::milliseconds(1));
    if (!running.await_pause()) {
      ADD_FAILURE() << "pause " << i + 1 << " ended early";
      break;
    }
    EXPECT_EQ(sent(), before) << "pause " << i + 1 << " let a request through early";
    clock.advance(std::chrono::milliseconds(1));
  }
  return running.result();
}

}  // namespace tavro::cloud::fakes
