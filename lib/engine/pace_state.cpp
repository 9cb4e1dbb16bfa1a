/*
 * Copies a session's pacing settings into a fresh PaceState, whose other members keep their
 * defaults.
 */
#include "engine/pace_state.h"

#include "asr/recognizer.h"
#include "engine/session_config.h"

namespace tavro::engine {

PaceState pace_state_for(const SessionConfig& config) {
  PaceState pace;
  pace.draft_interval = config.translation_pacing;
  pace.drafting = config.drafting_flag;
  pace.notes = config.notes;
  pace.speed_notice_due = config.speed_notice_flag;
  // Any nonzero draft_flag sets this; drafting_flag plays no part.
  pace.clause_pass_off = config.recognizer_kind == static_cast<std::uint8_t>(asr::RecognizerKind::System) ||
                         config.draft_flag != 0;
  return pace;
}

}  // namespace tavro::engine
