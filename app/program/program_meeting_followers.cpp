#include "program/program_meeting_followers.h"

#include "assist/my_speech/my_speech.h"
#include "context/glossary/pack_choice.h"
#include "context/material/material.h"
#include "meeting/record/record_follower.h"
#include "sharing/nearby/sharing_followers.h"
#include "viewing/subtitles/subtitle_keeping.h"

namespace tavro::app::program {

core::MeetingFollowers program_meeting_followers(core::App& app) {
  return {
      sharing::nearby_meeting_follower(app),    meeting::meeting_record_follower(app),
      viewing::subtitles_meeting_follower(app), assist::my_speech_meeting_follower(app),
      context::material_meeting_follower(app),  context::heard_packs_meeting_follower(app),
  };
}

}  // namespace tavro::app::program
