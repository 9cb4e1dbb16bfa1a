// The daily clean-up of old saved notes: a thread that looks every 15 minutes whether a day has passed since
// the last pass and then runs it. A wall clock set back makes the time it was set to the last run, so that
// the next pass comes a day after it rather than once the clock has caught up with the old time.
//
//   std::uint64_t last = 0;
//   if (notes_retention_due(last, now_ms)) (void)meeting::notes_retention_pass(app);
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "base/clock.h"

namespace tavro::app::core {
class App;
struct ClosingThreads;
}  // namespace tavro::app::core

namespace tavro::app::meeting {

inline constexpr std::uint64_t kRetentionEveryMs = 86'400'000;  // a day
inline constexpr std::chrono::seconds kRetentionCheckEvery{900};

// notes_retention_due: whether the pass is due at `now_ms` (milliseconds since 1970): at least a day after
// `last_run_ms` (0 before the first pass). A due pass makes `now_ms` the last run, and so does a `now_ms`
// before the last run (the clock was set back).
bool notes_retention_due(std::uint64_t& last_run_ms, std::uint64_t now_ms);

// notes_retention_run: checks at once and then after each `rest` of kRetentionCheckEvery, running `pass` when it
// is due on `clock`'s wall time, until `rest` answers that the thread is to end.
void notes_retention_run(const base::Clock& clock, const std::function<void()>& pass,
                         const std::function<bool(base::Duration)>& rest);

// notes_retention_loop: notes_retention_run over the App's clock and meeting::notes_retention_pass
// ("meeting/saved_notes/notes_retention.h"), its report dropped, resting on `owner` (ClosingThreads::rest): it returns
// once the owner closes.
void notes_retention_loop(app::core::App& app, app::core::ClosingThreads& owner);

}  // namespace tavro::app::meeting
