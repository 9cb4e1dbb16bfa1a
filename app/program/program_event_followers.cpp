#include "program/program_event_followers.h"

#include "assist/my_speech/my_speech.h"
#include "context/glossary/pack_choice.h"
#include "core/program_settings/program_changes.h"
#include "core/sharing_hooks.h"
#include "core/sharing_steps.h"
#include "core/state/kept_lines.h"
#include "core/state_steps.h"
#include "meeting/record/meeting_record.h"
#include "os/health_hooks.h"
#include "os/usage/usage_hooks.h"
#include "privacy/personal_follower.h"
#include "viewing/subtitles/subtitle_keeping.h"

namespace tavro::app::program {

core::EventFollowers program_event_followers(core::App& app, std::uint64_t run) {
  return {
      assist::my_speech_pair_follower(app),  core::speed_tier_follower(app),
      os::program_run_records_follower(app), os::usage_follower(),
      core::phones_room_follower(app),       privacy::masking_follower(),
      core::nearby_room_follower(app),       meeting::saved_notes_follower(app),
      viewing::subtitles_follower(app),      core::kept_lines_follower(app, run),
      context::heard_packs_follower(app),    core::heard_language_follower(app),
  };
}

}  // namespace tavro::app::program
