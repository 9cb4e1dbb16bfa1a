// LevelJob: the running test meter ("setup/level_meter.h"): its stop flag and its thread. Going, it raises the
// flag and waits for the thread, which ends at its next look (within 100 ms), so no meter outlives the program
// it reports to.
#pragma once

#include <memory>
#include <utility>

#include "base/stop_flag.h"
#include "base/thread.h"

namespace tavro::app::core {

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

}  // namespace tavro::app::core
