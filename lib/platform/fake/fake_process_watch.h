// Process ends for tests: the test says which processes have ended and which cannot be watched. See
// "platform/process_watch.h".
//
//   tavro::platform::FakeProcessWatch watch;
//   watch.refuse(7);                  // watch_end(7) answers nullptr
//   auto end = watch.watch_end(42);
//   watch.end(42);                    // end->ended() is true from now on
#pragma once

#include <mutex>
#include <set>

#include "platform/process_watch.h"

namespace tavro::platform {

// FakeProcessWatch: thread-safe; must outlive the watches it makes.
class FakeProcessWatch final : public ProcessWatch {
 public:
  // end: the process has ended (also for watches made later).
  void end(std::uint32_t pid);
  // refuse: watch_end of this pid answers nullptr.
  void refuse(std::uint32_t pid);
  std::size_t watches_made() const;

  std::unique_ptr<ProcessEnd> watch_end(std::uint32_t pid) override;

 private:
  friend class FakeProcessEnd;
  bool has_ended(std::uint32_t pid) const;

  mutable std::mutex mutex_;
  std::set<std::uint32_t> ended_;
  std::set<std::uint32_t> refused_;
  std::size_t made_ = 0;
};

}  // namespace tavro::platform
