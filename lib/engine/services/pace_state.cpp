/*
 * Builds the start values of a pacing record and runs the lag test that changes it. The test works
 * in a fixed order: the no-skip mark can end it before anything is written, then ages are worked
 * out, then renewal may move the drafts-off instant, and last the behind findings are stored.
 * Nothing here lowers the behind flags or turns drafting and live extras back on, so a record that
 * has fallen behind stays so until its holder changes it.
 */
#include "engine/services/pace_state.h"

#include "asr/recognizer.h"
#include "engine/session_config.h"

namespace tavro::engine {

PaceState pace_state_for(const SessionConfig& config) {
  PaceState pace;
  pace.draft_interval = config.translation_pacing;
  pace.drafting = config.drafting_flag;
  pace.notes = config.notes;
  pace.speed_notice_due = config.speed_notice_flag;
  pace.clause_pass_off =
      config.recognizer_kind == static_cast<std::uint8_t>(asr::RecognizerKind::System) || config.draft_flag != 0;
  return pace;
}

namespace {

base::Duration age_of(const PaceState& pace, base::SteadyTime now, const WaitingItem& item) {
  base::SteadyTime start = item.since;
  // An item 60 s old counts as 9 s old when the ready instant was 9 s ago.
  if (pace.ready_at && *pace.ready_at > start) start = *pace.ready_at;
  return start > now ? base::Duration{0} : now - start;
}

}  // namespace

std::optional<bool> pace_lag_check(PaceState& pace, base::SteadyTime now, std::uint64_t waiting,
                                   std::optional<WaitingItem> oldest_line, std::optional<WaitingItem> in_translation) {
  if (pace.no_skip) {
    const bool line_covered = oldest_line && oldest_line->number <= *pace.no_skip;
    const bool translation_covered = in_translation && in_translation->number <= *pace.no_skip;
    if (line_covered || translation_covered) return std::nullopt;
  }
  const base::Duration line_age = oldest_line ? age_of(pace, now, *oldest_line) : base::Duration{0};
  const std::optional<base::Duration> translation_age =
      in_translation ? std::optional(age_of(pace, now, *in_translation)) : std::nullopt;

  // Lines need both the count and the age, and their age limit is inclusive; a translation counts
  // alone and must be past its limit, so exactly 8 s renews nothing.
  if ((waiting >= pace.renewal_lines && line_age >= pace.renewal_line_age) ||
      (translation_age && *translation_age > pace.renewal_translation_age)) {
    pace.drafts_off_at = now;
  }
  const bool behind = (waiting >= pace.behind_lines && line_age >= pace.behind_line_age) ||
                      (translation_age && *translation_age > pace.behind_translation_age);
  if (!behind) return std::nullopt;

  pace.drafts_off_at = now;
  // Read before the flag is raised, or the first finding would pass for a repeat.
  const bool seen_before = pace.behind_seen;
  pace.behind_seen = true;
  pace.behind = true;
  pace.live_extras = false;
  if (pace.drafting) {
    pace.drafting = false;
    ++pace.drafts_off_count;
    pace.behind_notice_sent = true;
    return true;
  }
  if (seen_before) return std::nullopt;
  pace.behind_notice_sent = true;
  return false;
}

}  // namespace tavro::engine
