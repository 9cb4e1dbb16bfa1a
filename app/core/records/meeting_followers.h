// The followers of a meeting's start and end. Every feature that follows a meeting's life through its host (the
// nearby share's confirmation gate, the meeting record with its saved notes and end-of-meeting card, the kept
// subtitles, my speech, the meeting's material, the glossary packs heard) makes its follower in its own folder;
// app/program puts them into one list, as it does the event followers, and app/main.cpp hands the list's maker to the
// App (AppParts::meeting_followers). The engine host, and preview mode's meeting, hand every moment of a meeting to the
// list in its order and name none of them; the meeting's engine events go to the event followers
// ("core/records/event_followers.h").
//
//   MeetingFollowers followers = app.meeting_followers();
//   meeting_followers_starting(followers, {.recorded = true});     // before the session starts
//   meeting_followers_started(followers, {.start_ms = start, .language = "ko"});
//   meeting_followers_stopping(followers);                         // the session's input has ended
//   MeetingEnded end{.meeting_ended = true, .start_ms = start, .card_allowed = true};
//   meeting_followers_ended(followers, end);                       // end.answers: what the answers quote
//   meeting_followers_freed(followers, start);                     // the meeting answers no more questions
//
// A follower that throws is dropped for that moment: one line goes to the log and the others still get it
// (follower_do). The host's thread calls them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tavro::app::core {

class App;

// KeptLineRecords: the meeting's kept lines, by line id.
using KeptLineRecords = std::map<std::uint64_t, nlohmann::json>;

// MeetingStarting: a host starts, before its session does.
struct MeetingStarting {
  bool recorded = false;  // the session listens to a recording, not to a live input
  bool carried = false;   // a restart for a changed setting carries the meeting on: its record stays
  bool quiet = false;     // the start announces nothing
};

// MeetingStarted: the session runs.
struct MeetingStarted {
  std::uint64_t start_ms = 0;           // the meeting's start (ms since 1970): a restart keeps the first's
  std::optional<std::string> language;  // the language the captions are in, when there is one
};

// MeetingEnded: the session ended, and how.
struct MeetingEnded {
  bool meeting_ended = false;                 // a meeting ended with it, to wrap up
  bool quiet = false;                         // the notes-saving state is not announced again (a restart)
  std::optional<nlohmann::json> final_notes;  // the closing notes payload, or none
  std::uint64_t start_ms = 0;                 // the meeting's start
  bool card_allowed = false;                  // the host can go on answering questions about the meeting
  // answers: the kept lines the finished meeting's answers quote; the follower whose end-of-meeting card takes
  // questions leaves them here.
  std::optional<KeptLineRecords> answers;
};

struct MeetingFollower {
  std::string name;  // what the log line of a follower that throws names
  // Each moment; none: nothing to do then.
  std::function<void(const MeetingStarting&)> starting;
  std::function<void(const MeetingStarted&)> started;
  std::function<void()> stopping;  // the host ends: the session's input has ended
  std::function<void(MeetingEnded&)> ended;
  std::function<void(std::uint64_t start_ms)> freed;  // the meeting that started at start_ms answers no more
};

using MeetingFollowers = std::vector<MeetingFollower>;

// MeetingFollowersMake: the list a host's run (or preview mode's meeting) hands its moments to.
using MeetingFollowersMake = std::function<MeetingFollowers(App& app)>;

// Each moment to every follower that takes it, in the list's order.
void meeting_followers_starting(MeetingFollowers& followers, const MeetingStarting& starting);
void meeting_followers_started(MeetingFollowers& followers, const MeetingStarted& started);
void meeting_followers_stopping(MeetingFollowers& followers);
void meeting_followers_ended(MeetingFollowers& followers, MeetingEnded& ended);
void meeting_followers_freed(MeetingFollowers& followers, std::uint64_t start_ms);

}  // namespace tavro::app::core
