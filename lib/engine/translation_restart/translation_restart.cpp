/*
 * Runs the restart as a loop on the calling thread: wait, ask the getter for an engine, put it in
 * the hold, warm it up and return it. A getter error is remembered and leads to the next wait, or
 * to Failed after the last one. Once the hold has the engine, the function either returns it as
 * Loaded or releases the hold.
 */
#include "engine/translation_restart/translation_restart.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace tavro::engine {
namespace {

// wait_or_stop: waits until `deadline` on `clock`, looking at `stop` at least every kRestartPoll; false when it
// rose.
bool wait_or_stop(base::Clock& clock, base::SteadyTime deadline, const SharedFlag& stop) {
  // Both are local, so nothing notifies them when the stop rises; the cap of kRestartPoll on each
  // wait is what gets it noticed.
  std::mutex mutex;
  std::condition_variable cv;
  for (;;) {
    // The stop is tested before the deadline, so even the wait of 0 s cancels when the flag is
    // already up.
    if (flag_is_set(stop)) return false;
    const base::SteadyTime now = clock.now();
    if (now >= deadline) return true;
    std::unique_lock lock(mutex);
    (void)clock.wait_until(lock, cv, std::min(deadline, now + kRestartPoll), [&stop] { return flag_is_set(stop); });
  }
}

}  // namespace

EngineLoad translation_engine_restart(const EngineGetter& get, TranslationModels& translation,
                                      TranslationModelHold& slot, std::string last_error, const SharedFlag& stop,
                                      base::Clock& clock, const std::function<void(const RunningModelRef&)>& warm_up) {
  ErrorKind last_kind = ErrorKind::Unavailable;
  for (base::Duration wait : kRestartWaits) {
    // Each wait counts from the end of the attempt before it: attempts that fail at once start at
    // 0, 2 and 10 s.
    if (!wait_or_stop(clock, base::deadline_after(clock.now(), wait), stop)) return {EngineLoad::Cancelled{}};
    auto engine = get();
    if (!engine) {
      if (engine.error().is_stopped()) return {EngineLoad::Cancelled{}};
      Error failure = translate::to_error(engine.error());
      last_error = std::move(failure.message);
      last_kind = failure.kind;
      continue;
    }
    // The hold releases the model itself when the stop rose meanwhile.
    if (!model_hold_keep(slot, *engine, translation, stop)) return {EngineLoad::Cancelled{}};
    if (warm_up) warm_up(*engine);
    // The stop may have risen during the warm-up. The hold already has the engine by then, so it
    // must be released here.
    if (flag_is_set(stop)) {
      model_hold_release(slot, translation);
      return {EngineLoad::Cancelled{}};
    }
    return {EngineLoad::Loaded{std::move(*engine)}};
  }
  return {EngineLoad::Failed{.error = std::move(last_error), .kind = last_kind}};
}

}  // namespace tavro::engine
