// The starter of the engine's threads: the one interface every engine thread is started through, so that tests
// can see which threads start in which order and can refuse a start. What a refused start then means, and the
// owner of the threads that run to their end alone, are "engine/threads/engine_thread.h".
//
//   std::shared_ptr<ThreadStarter> threads = system_thread_starter();
//   auto thread = threads->start(kListenThread, [links] { run(links); });   // a StartRefused when refused
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <string_view>

#include "base/error.h"
#include "base/thread.h"

namespace tavro::engine {

// kEngineStackBytes: the stack every engine thread is created with.
inline constexpr std::size_t kEngineStackBytes = 2 * 1024 * 1024;

// ThreadBody: what a thread runs; it owns everything its starter moved into it and releases it when it ends.
using ThreadBody = std::function<void()>;

// StartRefused: a start the system refused, with the body handed back unrun.
struct StartRefused {
  Error error;
  ThreadBody body;
};

class ThreadStarter {
 public:
  virtual ~ThreadStarter() = default;

  // start: runs `body` on a new thread named `name` with the engine's stack, the full name in the thread
  // registry while it runs. Fails when the thread cannot be created; the body then comes back unrun.
  [[nodiscard]] virtual std::expected<base::Thread, StartRefused> start(std::string_view name, ThreadBody body) = 0;
};

// system_thread_starter: the starter of real threads (base::spawn_thread); one for the process.
std::shared_ptr<ThreadStarter> system_thread_starter();

}  // namespace tavro::engine
