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
  base::Duration behind_draft_age = std::chrono::seconds(10);
  base::Duration renewal_line_age = std::chrono::seconds(3);
  base::Duration renewal_draft_age = std::chrono::seconds(8);
  base::Duration backoff_base = std::chrono::seconds(45);
  base::Duration lag_limit = std::chrono::seconds(15);
  std::optional<base::SteadyTime> drafts_off_at;
  std::optional<base::SteadyTime> ready_at;
  std::uint32_t drafts_off_count = 0;
  bool drafting = false;           // the configuration's drafting switch
  bool notes = false;              // the configuration's notes switch
  bool live_extras = true;
  bool speed_notice_due = false;   // the configuration's speed-notice switch
  bool behind_seen = false;
  bool behind = false;
  bool behind_notice_sent = false;
  bool clause_pass_off = false;    // true with the system recogniser, else the configuration's draft flag

  friend bool operator==(const PaceState&, const PaceState&) = default;
};

// pace_state_for: the start values for a session with `config`.
PaceState pace_state_for(const SessionConfig& config);

}  // namespace tavro::engine
