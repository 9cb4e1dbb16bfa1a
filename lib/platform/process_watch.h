// Watching processes end, and this program's own process id. See "platform/processes.h" for how the
// platform layer is arranged; the Linux implementation (pidfd) is in "platform/linux/pidfd_watch.h", the
// fake in "platform/fake/fake_process_watch.h".
//
// A watch is bound to the process itself, not to its number: a pid that the system hands to a new process
// after the watched one ended still reads as ended.
//
//   std::unique_ptr<tavro::platform::ProcessWatch> watch = tavro::platform::linux_process_watch();
//   auto end = watch->watch_end(pid);
//   if (!end) fall_back_to_polling_the_process_table();
//   else if (end->ended()) stop_following(pid);
#pragma once

#include <cstdint>
#include <memory>

namespace tavro::platform {

// ProcessEnd: a watch on one process. ended() never blocks; once true it stays true. Thread-safe.
class ProcessEnd {
 public:
  virtual ~ProcessEnd() = default;
  virtual bool ended() = 0;
};

// ProcessWatch: makes watches. Thread-safe.
class ProcessWatch {
 public:
  virtual ~ProcessWatch() = default;

  // watch_end: a watch on the process `pid`; nullptr when it cannot be watched this way (no rights, or the
  // system cannot). A pid with no process gives a watch that reads ended at once.
  virtual std::unique_ptr<ProcessEnd> watch_end(std::uint32_t pid) = 0;
};

// own_pid: this program's process id.
std::uint32_t own_pid();

}  // namespace tavro::platform
