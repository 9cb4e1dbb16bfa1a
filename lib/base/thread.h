// Named threads.
//
// Every long-lived thread of the program is started with spawn_thread: it gets a name, a stack size and a
// root that catches what the body throws, so a fault in one worker is reported instead of ending the
// process. Linux keeps only 15 bytes of a thread's name; the full name lives in a process-wide registry
// while the body runs, which live_thread_names() / current_thread_name() read (tests and diagnostics).
//
//   auto worker = tavro::base::spawn_thread({.name = "tavro-audio-apps"}, [rx = std::move(rx)]() mutable {
//     while (auto job = rx.recv()) run(*job);
//   });
//   if (!worker) return fail(tavro::ErrorKind::Unavailable, "the audio capture could not start");
//   ...
//   // *worker joins when it is destroyed.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "base/error.h"

namespace tavro::base {

struct ThreadOptions {
  std::string name{};                        // full name, e.g. "tavro-audio-apps"; the OS gets 15 bytes
  std::size_t stack_size = 2 * 1024 * 1024;  // bytes; at least PTHREAD_STACK_MIN
  // Called (on the dying thread) with "internal error in {name}: {what}" when the body throws; when empty
  // the report goes to log_line("tavro", report), as it does when on_error itself throws.
  std::function<void(const std::string& report)> on_error{};
};

// Thread: a started named thread. Joins in its destructor (and before being assigned over) unless it was
// joined or detached already; movable, not copyable. Like std::jthread without stop tokens: make the body
// end (close its channel, ...) before the Thread goes.
class Thread {
 public:
  Thread() = default;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  Thread(Thread&& other) noexcept;
  Thread& operator=(Thread&& other) noexcept;
  ~Thread();

  // joinable: true until join() or detach(); false for a default-constructed or moved-from Thread.
  bool joinable() const;
  // join: waits until the body has finished (its name is out of the registry by then). Does nothing when
  // not joinable. Called on the thread itself (its owner destroyed from its own body), it detaches instead
  // of deadlocking.
  void join();
  // try_join: joins the thread when it has ended already, without waiting; answers whether it is joined now (true
  // too when it was not joinable).
  bool try_join();
  // detach: lets the thread run on its own; it frees itself when the body finishes.
  void detach();

 private:
  friend Result<Thread> spawn_thread(ThreadOptions options, std::function<void()> body);
  explicit Thread(pthread_t handle);

  pthread_t handle_{};
  bool joinable_ = false;
};

// spawn_thread: starts body on a new thread with options.name and options.stack_size. The full name is in
// the registry before this returns. Fails with Unavailable, "failed to start a thread: " and the system's own
// words for its refusal (no resources, a stack size it cannot give: "Invalid argument"); then nothing runs and
// nothing is registered. Callers put their own sentence before it.
[[nodiscard]] Result<Thread> spawn_thread(ThreadOptions options, std::function<void()> body);

// live_thread_names: the full names of the named threads whose bodies are running now, in start order.
std::vector<std::string> live_thread_names();

// current_thread_name: the full name of the calling thread if spawn_thread started it, "" otherwise.
std::string current_thread_name();

// os_thread_name: the name the OS is given for a full name: its first 15 bytes, cut back to a whole UTF-8
// character.
std::string os_thread_name(const std::string& name);

}  // namespace tavro::base
