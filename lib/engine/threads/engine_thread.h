// Starting the live engine's threads.
//
// Every engine thread has a fixed name (thread_names.h) and the same 2 MiB stack, and is started through a
// ThreadStarter ("engine/services/thread_starter.h"), so that tests can see which threads start in which order
// and can refuse a start. What a
// refused start means is the starter's policy, one of four: fatal (start_thread_or_fail: the caller ends with
// the thread's sentence), the same work on the calling thread (start_thread_or_run_here), nothing
// (start_thread_or_skip), or an event the caller sends itself.
//
//   auto threads = system_thread_starter();
//   auto listen = start_thread_or_fail(*threads, kListenThread, kListenStartFailed, [links] { run(links); });
//   if (!listen) return std::unexpected(listen.error());   // "failed to start the listening thread: ..."
//
// A started thread's base::Thread joins when it goes. A thread that runs to its end alone while the session goes
// on (a model's load, a check, a retranslation, a restart) is started with start_thread_let_run, or handed over
// with loose_threads_adopt: the engine's owner of such threads keeps it, and the program's exit waits for them
// (loose_threads_close_within).
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/error.h"
#include "base/thread.h"
#include "engine/services/thread_starter.h"

namespace tavro::engine {

// start_thread_or_fail: the started thread, or an Unavailable error "{sentence}: {the start's error}"; the
// body is dropped unrun.
[[nodiscard]] Result<base::Thread> start_thread_or_fail(ThreadStarter& starter, std::string_view name,
                                                        std::string_view sentence, ThreadBody body);

// start_thread_or_run_here: the started thread; when the start is refused the body runs to its end on the
// calling thread and the answer is none.
std::optional<base::Thread> start_thread_or_run_here(ThreadStarter& starter, std::string_view name, ThreadBody body);

// start_thread_or_skip: the started thread; none when the start is refused (the body is dropped unrun).
std::optional<base::Thread> start_thread_or_skip(ThreadStarter& starter, std::string_view name, ThreadBody body);

// start_thread_let_run: starter.start(name, body), the thread kept by the engine's owner of the threads that run to
// their end alone instead of by the caller. Refused as start() is (the body back unrun), and with Unavailable
// base::kJobsClosing once loose_threads_close_within ran.
[[nodiscard]] std::expected<void, StartRefused> start_thread_let_run(ThreadStarter& starter, std::string_view name,
                                                                     ThreadBody body);

// loose_threads_adopt: `thread`, whose holder lets go of it while its work may still run (it ends on its own), kept
// by the same owner.
void loose_threads_adopt(base::Thread thread);

// loose_threads_close_within: at the end of the process, once the sessions were stopped: waits up to `limit` on
// `clock` for every thread start_thread_let_run started and joins them; the ones still running then are let go.
// Later starts are refused. Answers how many were let go.
std::size_t loose_threads_close_within(base::Duration limit, base::Clock& clock = base::system_clock());
// loose_threads_running: the owner's threads that have not ended.
std::size_t loose_threads_running();

// run_scoped: runs `body` on an unnamed thread and waits for it to end; what the body throws is thrown again
// here. When no thread can be started the body runs on the calling thread.
void run_scoped(ThreadStarter& starter, ThreadBody body);

}  // namespace tavro::engine
