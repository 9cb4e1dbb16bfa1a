// The program's followers of a meeting's start and end, in one list as its commands and its other followers are:
// every feature makes its follower in its own folder, and only this place knows them all and their order, the
// one the engine host hands each moment of a meeting in (app/main.cpp makes it AppParts::meeting_followers).
//
//   options.meeting_followers = program::program_meeting_followers;
#pragma once

#include "core/records/meeting_followers.h"

namespace tavro::app::program {

// program_meeting_followers: the list, in this order: the nearby share's confirmation cards, the meeting record
// with its saved notes and end-of-meeting card, the kept subtitles, my speech, the meeting's material, and the glossary
// packs heard.
core::MeetingFollowers program_meeting_followers(core::App& app);

}  // namespace tavro::app::program
