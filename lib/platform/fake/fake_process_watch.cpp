/*
 * Answers whether a process has ended from a set of pids the test fills; a watch keeps only its
 * pid and a reference back, so ended() looks the pid up afresh on each call.
 */
#include "platform/fake/fake_process_watch.h"

namespace tavro::platform {

class FakeProcessEnd final : public ProcessEnd {
 public:
  FakeProcessEnd(const FakeProcessWatch& watch, std::uint32_t pid) : watch_(watch), pid_(pid) {}
  bool ended() override { return watch_.has_ended(pid_); }

 private:
  const FakeProcessWatch& watch_;
  std::uint32_t pid_;
};

void FakeProcessWatch::end(std::uint32_t pid) {
  std::lock_guard lock(mutex_);
  ended_.insert(pid);
}

void FakeProcessWatch::refuse(std::uint32_t pid) {
  std::lock_guard lock(mutex_);
  refused_.insert(pid);
}

std::size_t FakeProcessWatch::watches_made() const {
  std::lock_guard lock(mutex_);
  return made_;
}

bool FakeProcessWatch::has_ended(std::uint32_t pid) const {
  std::lock_guard lock(mutex_);
  return ended_.count(pid) > 0;
}

std::unique_ptr<ProcessEnd> FakeProcessWatch::watch_end(std::uint32_t pid) {
  std::lock_guard lock(mutex_);
  // A refused pid is not counted in made_. A pid that has already ended still gets a watch, which
  // answers true at once.
  if (refused_.count(pid)) return nullptr;
  ++made_;
  return std::make_unique<FakeProcessEnd>(*this, pid);
}

}  // namespace tavro::platform
