// LevelJob: the running test meter ("setup/level_meter.h"): its stop flag, its capture's control and its thread.
// Going, it raises the flag, stops the capture (which ends the meter's wait for its next block) and waits for the
// thread, so no meter outlives the program it reports to.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "audio/capture.h"
#include "base/channel.h"
#include "base/stop_flag.h"
#include "base/thread.h"
#include "core/records/guarded.h"
#include "core/state/app_state.h"

namespace tavro::app::setup {

// LevelCaptureControl: where the meter's thread leaves its capture's control once the capture runs. The thread
// leaves it only while the flag is down, under the lock the stop takes after raising the flag: a stop either
// finds it and stops the capture, or the thread sees the flag and ends. A wait for a block on a clock that does
// not move (a test's) would otherwise last for ever.
struct LevelCaptureControl {
  std::mutex mutex;
  std::optional<base::Sender<audio::CaptureControl>> control;
};

struct LevelJob {
  std::shared_ptr<base::StopFlag> stop;
  std::shared_ptr<LevelCaptureControl> capture;
  base::Thread thread;

  LevelJob(std::shared_ptr<base::StopFlag> flag, std::shared_ptr<LevelCaptureControl> control, base::Thread meter)
      : stop(std::move(flag)), capture(std::move(control)), thread(std::move(meter)) {}
  LevelJob(const LevelJob&) = delete;
  LevelJob& operator=(const LevelJob&) = delete;
  ~LevelJob() {
    stop->store(true);
    {
      std::lock_guard lock(capture->mutex);
      if (capture->control) (void)capture->control->try_send(audio::CaptureControl{audio::CaptureControl::Stop{}});
    }
    thread.join();
  }
};

// LevelJobSlot: the running test meter; empty while none runs. Apart from the install slot: a meter and an
// install can run at once.
struct LevelJobSlot : core::Guarded<std::unique_ptr<LevelJob>> {};

// level_job: this App's meter slot.
inline LevelJobSlot& level_job(core::AppState& state) { return state.features.get<LevelJobSlot>(); }

}  // namespace tavro::app::setup
