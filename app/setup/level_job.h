// LevelJob: the running test meter ("setup/level_meter.h"): its stop flag and its thread. Going, it raises the
// flag and waits for the thread, which ends at its next look (within 100 ms), so no meter outlives the program
// it reports to.
#pragma once

#include <memory>
#include <utility>

#include "base/stop_flag.h"
#include "base/thread.h"
#include "core/records/guarded.h"
#include "core/state/app_state.h"

namespace tavro::app::setup {

struct LevelJob {
  std::shared_ptr<base::StopFlag> stop;
  base::Thread thread;

  LevelJob(std::shared_ptr<base::StopFlag> flag, base::Thread meter)
      : stop(std::move(flag)), thread(std::move(meter)) {}
  LevelJob(const LevelJob&) = delete;
  LevelJob& operator=(const LevelJob&) = delete;
  ~LevelJob() {
    stop->store(true);
    thread.join();
  }
};

// LevelJobSlot: the running test meter; empty while none runs. Apart from the install slot: a meter and an
// install can run at once.
struct LevelJobSlot : core::Guarded<std::unique_ptr<LevelJob>> {};

// level_job: this App's meter slot.
inline LevelJobSlot& level_job(core::AppState& state) { return state.features.get<LevelJobSlot>(); }

}  // namespace tavro::app::setup
