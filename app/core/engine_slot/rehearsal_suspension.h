// A live run and a rehearsal exclude each other: every start of a live run first ends the running rehearsal and
// holds a RehearsalSuspension until its start path returns, so that no rehearsal starts meanwhile. The
// rehearsal itself is the meetings feature's ("meeting/rehearsal/"); the core reaches it through MeetingHooks.
//
//   const RehearsalSuspension held = rehearsal_deliver(app);   // the count is raised, the rehearsal ended
//   ... start the run; every return and every unwinding lowers the count again
#pragma once

#include <atomic>
#include <cstdint>

namespace tavro::app::core {

class App;

// RehearsalSuspension: one raise of the rehearsal record's `suspensions`, lowered (rehearsal_count_lower) when
// the guard goes. Movable, not copyable; a moved-from guard lowers nothing.
class [[nodiscard]] RehearsalSuspension {
 public:
  explicit RehearsalSuspension(App& app);
  RehearsalSuspension(RehearsalSuspension&& other) noexcept : app_(other.app_) { other.app_ = nullptr; }
  RehearsalSuspension& operator=(RehearsalSuspension&&) = delete;
  RehearsalSuspension(const RehearsalSuspension&) = delete;
  RehearsalSuspension& operator=(const RehearsalSuspension&) = delete;
  ~RehearsalSuspension();

 private:
  App* app_;
};

// rehearsal_deliver: a live run is about to start: raises `suspensions`, then the meetings feature takes the
// running rehearsal out of its slot, tells the rehearsal window and ends it (MeetingHooks::rehearsal_suspend).
// The caller holds the answer for its whole start.
RehearsalSuspension rehearsal_deliver(App& app);

// rehearsal_count_lower: lowers `suspensions` by 1; the end of a RehearsalSuspension (each lowers its own raise).
void rehearsal_count_lower(App& app);

// rehearsal_release: takes the running rehearsal out of its slot and ends it (MeetingHooks::rehearsal_release);
// the rehearsal window's destroyed handler.
void rehearsal_release(App& app);

}  // namespace tavro::app::core
