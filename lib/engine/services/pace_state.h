// PaceState: the translation worker's pacing record, with the values the start-up gives it. The worker gives
// the values their meaning (lag tests, drafts off and back, the speed notice); the start-up only fixes them.
//
//   PaceState pace = pace_state_for(config);   // draft interval from the configuration, limits fixed
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "base/clock.h"

namespace tavro::engine {

struct SessionConfig;  // "engine/session_config.h"

struct PaceState {
  std::optional<std::uint64_t> no_skip;  // line number of the no-skip mark
  base::Duration draft_interval{0};      // the configuration's translation pacing
  std::uint64_t behind_lines = 3;        // lines waiting that make the worker behind
  std::uint64_t renewal_lines = 2;       // lines waiting that renew the drafts-off instant
  base::Duration behind_line_age = std::chrono::seconds(5);
  base::Duration behind_translation_age = std::chrono::seconds(10);
  base::Duration renewal_line_age = std::chrono::seconds(3);
  base::Duration renewal_translation_age = std::chrono::seconds(8);
  base::Duration backoff_base = std::chrono::seconds(45);
  base::Duration lag_limit = std::chrono::seconds(15);
  std::optional<base::SteadyTime> drafts_off_at;
  std::optional<base::SteadyTime> ready_at;
  std::uint32_t drafts_off_count = 0;
  bool drafting = false;  // the configuration's drafting switch
  bool notes = false;     // the configuration's notes switch
  bool live_extras = true;
  bool speed_notice_due = false;  // the configuration's speed-notice switch
  bool behind_seen = false;
  bool behind = false;
  bool behind_notice_sent = false;
  bool clause_pass_off = false;  // true with the system recognizer, else the configuration's draft flag

  friend bool operator==(const PaceState&, const PaceState&) = default;
};

// pace_state_for: the start values for a session with `config`.
PaceState pace_state_for(const SessionConfig& config);

// WaitingItem: a line the worker has to do: its number and when it started to count (queued, or when its
// translation began).
struct WaitingItem {
  std::uint64_t number = 0;
  base::SteadyTime since{};
};

// pace_lag_check: whether translation has fallen behind, from the `waiting` lines, the first of them
// (`oldest_line`, counted from when it was queued) and the line in translation (`in_translation`, counted
// from when its translation began). An age runs from the item's instant, or from the ready instant when that
// is later. Nullopt (no change) while the no-skip mark covers either item, and when the worker is not behind;
// renewal limits (2 lines waiting 3 s, a translation over 8 s) only move the drafts-off instant. Behind (3
// lines waiting 5 s, a translation over 10 s): the drafts-off instant becomes `now`, the behind flags are set
// and live extras go off; true when drafting was on (it goes off and the drafts-off count rises), false for
// the first finding with drafting already off, nullopt for a later one.
std::optional<bool> pace_lag_check(PaceState& pace, base::SteadyTime now, std::uint64_t waiting,
                                   std::optional<WaitingItem> oldest_line, std::optional<WaitingItem> in_translation);

}  // namespace tavro::engine
