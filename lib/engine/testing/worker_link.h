// What the fixtures of a worker on its own thread share: the two channels between the test and the worker,
// the wait for the events up to one that ends it, and a line's time on the test's clock.
//
//   class MyWorkerTest : public ::testing::Test, protected WorkerLink {
//     void start() { thread_ = std::thread([this] { run(std::move(worker_commands), std::move(worker_events)); }); }
//   };
//   const auto is_line = [](const Event& e) { return std::holds_alternative<Event::Line>(e.value); };
//   const std::vector<Event> seen = events_until(events, is_line, std::chrono::seconds(10));
#pragma once

#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/channel.h"
#include "base/clock.h"
#include "engine/command.h"
#include "engine/event.h"

namespace tavro::engine::testing {

// instant: `clock`'s wall time `ago` back, as a line carries it.
inline Instant instant(const base::Clock& clock, base::Duration ago = {}) {
  const auto nanos =
      std::chrono::duration_cast<std::chrono::nanoseconds>((clock.wall_now() - ago).time_since_epoch()).count();
  return Instant{.seconds = static_cast<std::uint64_t>(nanos / 1'000'000'000),
                 .nanos = static_cast<std::uint32_t>(nanos % 1'000'000'000)};
}

// events_until: the events received up to and including the first for which `last` holds; the test fails
// (with the events so far) when `wait` passes without an event.
template <class Last>
std::vector<Event> events_until(base::Receiver<Event>& events, const Last& last, std::chrono::seconds wait) {
  std::vector<Event> seen;
  for (;;) {
    auto event = events.recv_for(wait);
    if (!event) {
      ADD_FAILURE() << "no event of the kind awaited";
      return seen;
    }
    const bool done = last(*event);
    seen.push_back(std::move(*event));
    if (done) return seen;
  }
}

// WorkerLink: the test sends `commands` and reads `events`; the worker's ends wait in `worker_commands` and
// `worker_events` until the worker takes them. The worker ends when every sender of commands is gone.
struct WorkerLink {
  WorkerLink() {
    auto [command_tx, command_rx] = base::unbounded_channel<Command>();
    commands = std::move(command_tx);
    worker_commands = std::move(command_rx);
    auto [event_tx, event_rx] = base::unbounded_channel<Event>();
    events = std::move(event_rx);
    worker_events = std::move(event_tx);
  }

  base::Sender<Command> commands;
  base::Receiver<Event> events;
  base::Receiver<Command> worker_commands;
  base::Sender<Event> worker_events;
};

}  // namespace tavro::engine::testing
