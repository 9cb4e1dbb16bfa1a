// Ducking: the Ducker lowers every other application's sound sessions while the program's own voice plays
// and puts them back afterwards, fading both ways in steps.
//
// It holds the decisions only: which sessions to lower (all but the program's own, and none that is silent
// already), how far (the level), how to recognize a lowered application under a new session (same
// identifier, volume still at what was set), when to leave a session alone (its volume was changed by hand),
// and how to fade. It reaches the sessions through SessionVolumes and pauses through a Sleeper
// ("duck/session_volumes.h"). Whatever it lowered is written to the journal ("duck/journal.h") before any
// volume changes, so that a crash mid-fade still finds the sessions recorded and the next start can put them
// back.
//
// No operation reports an error or writes a message: a listing that fails makes the pass do nothing, a
// volume change that fails is skipped, a journal that cannot be read or written leaves the list in memory.
// Passes hold one lock from the listing to the last journal write, fades and pauses included, so they never
// overlap. Dropping the Ducker runs a restoring pass.
//
//   auto ducker = tavro::duck::ducker_new(folder / "ducked.json", {}, volume_thread,
//                                         std::make_shared<tavro::duck::ClockSleeper>());
//   tavro::duck::ducker_lower(*ducker);     // before the first sound of a spoken line (about 100 ms)
//   ...
//   tavro::duck::ducker_restore(*ducker);   // once no further line follows (about 250 ms)
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "duck/journal.h"
#include "duck/session_volumes.h"

namespace tavro::duck {

// DuckConfig: how far and how fast; the defaults are what the program uses.
struct DuckConfig {
  float level = 0.2f;                                         // factor applied to a lowered session's volume
  base::Duration fade_down = std::chrono::milliseconds(120);  // length of the lowering fade
  base::Duration fade_up = std::chrono::milliseconds(300);    // length of the restoring fade
  std::uint32_t steps = 6;                                    // volume changes per fade; 0 counts as 1
};

// Ducker: one per process, shared by reference counting. Not copyable.
class Ducker {
 public:
  Ducker(std::optional<std::filesystem::path> journal, DuckConfig config, std::shared_ptr<SessionVolumes> volumes,
         std::shared_ptr<Sleeper> sleeper);
  Ducker(const Ducker&) = delete;
  Ducker& operator=(const Ducker&) = delete;
  // ~Ducker: ducker_restore.
  ~Ducker();

 private:
  friend void ducker_lower(Ducker& ducker);
  friend void ducker_restore(Ducker& ducker);
  friend void ducker_set_level(Ducker& ducker, float level);
  friend bool ducker_is_active(Ducker& ducker);

  struct Fading {
    std::string instance;
    float from = 0;
    float to = 0;
  };
  void fade(const std::vector<Fading>& sessions, base::Duration duration);
  std::vector<Lowered> journal_entries() const;  // requires mutex_

  // Entry: a lowered session, and whether it came from the journal of an earlier run (whose end may have
  // cut a fade short).
  struct Entry {
    Lowered lowered;
    bool from_journal = false;
  };

  const std::optional<std::filesystem::path> journal_;
  const DuckConfig config_;
  const std::shared_ptr<SessionVolumes> volumes_;
  const std::shared_ptr<Sleeper> sleeper_;
  std::mutex mutex_;
  std::vector<Entry> lowered_;  // in the order added; guarded by mutex_
  std::atomic<float> level_;
};

// ducker_new: a Ducker whose lowered list is the journal's entries (journal_load); nothing is read without a
// journal path, and no volume is touched. A missing SessionVolumes makes every pass do nothing; a missing
// Sleeper makes fades run without pauses.
std::shared_ptr<Ducker> ducker_new(std::optional<std::filesystem::path> journal, DuckConfig config,
                                   std::shared_ptr<SessionVolumes> volumes, std::shared_ptr<Sleeper> sleeper);

// ducker_lower: lowers every session that is not the program's own, not lowered already and louder than
// 0.005 to its volume times the current level, fading over fade_down. A session with a new instance whose
// identifier and volume match an entry whose own session is gone takes that entry over untouched; one that
// matches an entry whose session is still listed is adopted with the same volumes and no fade. The journal is
// saved (before the fade) when anything was added.
void ducker_lower(Ducker& ducker);

// ducker_restore: puts back every lowered session it can find (by instance, else by identifier, preferring a
// session still at the volume that was set): those still at the lowered volume fade back to their earlier
// volume over fade_up, those changed meanwhile are left as they are and forgotten, those not found stay in
// the list (and the journal) for a later restore, as does a session whose last volume change failed. Does
// nothing while the list is empty or when the sessions cannot be listed.
// Entries of an earlier run's journal are also put back when their session's volume lies between the
// lowered and the earlier volume: that run may have ended in the middle of a fade. No session ever ends
// louder than its earlier volume.
void ducker_restore(Ducker& ducker);

// ducker_set_level: the level of later lowering passes: `level` clamped to 0..1, or the configured level
// when `level` is not finite. Never waits.
void ducker_set_level(Ducker& ducker, float level);

// ducker_is_active: whether anything is lowered (waits for a running pass).
bool ducker_is_active(Ducker& ducker);

}  // namespace tavro::duck
