// InstallSlot: the program's one install job. Every kind of install (the first-run install, the voice
// quality, the speaker model, one component) takes the same slot, so at most one downloads at a time; the
// slot holds the running job's cancel flag, shared with the job's thread.
//
// The lock is held only to look at, fill or empty the slot, never during a download. A holder that failed
// inside leaves the slot marked: every later look then answers kLockPoisoned and the slot stays as it was.
//
//   auto cancel = std::make_shared<tavro::base::StopFlag>(false);
//   if (auto taken = app.state().install_job.take(cancel); !taken) return taken.error();   // "already installing"
//   ... the job's thread: download with *cancel, then app.state().install_job.clear();
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

#include "base/error.h"
#include "base/stop_flag.h"

namespace tavro::app::core {

// kLockPoisoned: the answer of a record whose holder failed inside.
inline constexpr std::string_view kLockPoisoned = "poisoned lock: another task failed inside";
// kAlreadyInstalling: a second install while one runs.
inline constexpr std::string_view kAlreadyInstalling = "already installing";

namespace testing {
struct CoreInside;
}

// lock_poisoned_text: kLockPoisoned as an error (Internal).
Error lock_poisoned_text();

class InstallSlot {
 public:
  using CancelFlag = std::shared_ptr<base::StopFlag>;

  // take: puts `cancel` in the empty slot. Fails with lock_poisoned_text, or Unavailable kAlreadyInstalling
  // when a job holds it (that job is not affected).
  [[nodiscard]] Result<void> take(CancelFlag cancel);
  // clear: empties the slot, dropping its flag; unchanged when poisoned. Every clear counts as an ended job.
  void clear();
  // cancel: raises the flag of the job in the slot; nothing when it is empty or poisoned.
  void cancel();
  // held: whether a job holds the slot. Fails with lock_poisoned_text.
  [[nodiscard]] Result<bool> held() const;
  // ended: how many jobs have ended so far (the clears). A job's files are in place when it ends, so what
  // tests for installed files (get_settings' readiness) tests again after a change of this count.
  std::uint64_t ended() const { return ended_.load(); }

  friend struct testing::CoreInside;

 private:
  mutable std::mutex mutex_;
  CancelFlag cancel_;
  bool poisoned_ = false;
  std::atomic<std::uint64_t> ended_{0};
};

}  // namespace tavro::app::core
