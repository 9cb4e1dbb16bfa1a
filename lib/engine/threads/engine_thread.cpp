#include "engine/threads/engine_thread.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/clock.h"
#include "base/job_threads.h"

namespace tavro::engine {
namespace {

// loose_threads: never destroyed, like the thread registry: a thread let go at the exit may end after it. As the
// process ends, the threads that have ended are joined and the rest let go, so that none is left unjoined.
base::JobThreads& loose_threads() {
  static auto* owner = [] {
    auto* made = new base::JobThreads;
    std::atexit([] { (void)loose_threads().close_within(base::Duration::zero(), base::system_clock()); });
    return made;
  }();
  return *owner;
}

}  // namespace

Result<base::Thread> start_thread_or_fail(ThreadStarter& starter, std::string_view name, std::string_view sentence,
                                          ThreadBody body) {
  auto thread = starter.start(name, std::move(body));
  if (!thread) return fail(ErrorKind::Unavailable, std::string(sentence) + ": " + thread.error().error.message);
  return std::move(*thread);
}

std::optional<base::Thread> start_thread_or_run_here(ThreadStarter& starter, std::string_view name, ThreadBody body) {
  auto thread = starter.start(name, std::move(body));
  if (thread) return std::move(*thread);
  if (thread.error().body) thread.error().body();
  return std::nullopt;
}

std::optional<base::Thread> start_thread_or_skip(ThreadStarter& starter, std::string_view name, ThreadBody body) {
  auto thread = starter.start(name, std::move(body));
  if (!thread) return std::nullopt;
  return std::move(*thread);
}

std::expected<void, StartRefused> start_thread_let_run(ThreadStarter& starter, std::string_view name, ThreadBody body) {
  // The cell keeps the body here until a thread runs it: any refusal hands it back unrun.
  auto cell = std::make_shared<ThreadBody>(std::move(body));
  std::optional<Error> refused;
  const base::JobThreads::Spawn spawn = [&starter, &refused](base::ThreadOptions options,
                                                             std::function<void()> run) -> Result<base::Thread> {
    auto thread = starter.start(options.name, std::move(run));
    if (thread) return std::move(*thread);
    refused = thread.error().error;
    return std::unexpected(thread.error().error);
  };
  auto started = loose_threads().start(spawn, {.name = std::string(name)}, nullptr, [cell] {
    const ThreadBody run = std::move(*cell);
    run();
  });
  if (started) return {};
  return std::unexpected(StartRefused{refused.value_or(started.error()), std::move(*cell)});
}

void loose_threads_adopt(base::Thread thread) { loose_threads().adopt(std::move(thread)); }

std::size_t loose_threads_close_within(base::Duration limit, base::Clock& clock) {
  return loose_threads().close_within(limit, clock);
}

std::size_t loose_threads_running() { return loose_threads().running(); }

void run_scoped(ThreadStarter& starter, ThreadBody body) {
  std::exception_ptr thrown;
  auto guarded = [&thrown, body = std::move(body)] {
    try {
      body();
    } catch (abi::__forced_unwind&) {
      throw;
    } catch (...) {
      thrown = std::current_exception();
    }
  };
  auto thread = starter.start("", std::move(guarded));
  if (thread) {
    thread->join();
  } else if (thread.error().body) {
    thread.error().body();
  }
  if (thrown) std::rethrow_exception(thrown);
}

}  // namespace tavro::engine
