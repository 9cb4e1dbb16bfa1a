/*
 * Repeats a pass over the notes whenever a full interval of wall time has gone by, and looks again
 * after each rest. The time of the last pass is a local of the loop that starts at zero, so with a
 * present-day clock the first check is due. The loop ends when the rest callback returns true.
 */
#include "engine_host/notes_retention.h"

#include "core/app.h"
#include "core/state/closing_threads.h"
#include "meeting/retention/notes_retention.h"

namespace tavro::app::engine_host {

bool notes_retention_due(std::uint64_t& last_run_ms, std::uint64_t now_ms) {
  // Without this step a clock set back would make the unsigned subtraction below wrap to a huge
  // value and report a pass as due.
  if (now_ms < last_run_ms) last_run_ms = now_ms;
  if (now_ms - last_run_ms < kRetentionEveryMs) return false;
  last_run_ms = now_ms;
  return true;
}

std::uint64_t wall_ms(const base::Clock& clock) {
  const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(clock.wall_now().time_since_epoch());
  // A time before 1970 counts as 0, because a negative count would wrap in the cast.
  return since.count() > 0 ? static_cast<std::uint64_t>(since.count()) : 0;
}

void notes_retention_run(const base::Clock& clock, const std::function<void()>& pass,
                         const std::function<bool(base::Duration)>& rest) {
  std::uint64_t last_run = 0;
  do {
    if (notes_retention_due(last_run, wall_ms(clock))) pass();
  } while (!rest(kRetentionCheckEvery));
}

void notes_retention_loop(app::core::App& app, app::core::ClosingThreads& owner) {
  notes_retention_run(
      app.clock(), [&app] { (void)meeting::notes_retention_pass(app); },
      [&](base::Duration d) { return owner.rest(app.clock(), d); });
}

}  // namespace tavro::app::engine_host
