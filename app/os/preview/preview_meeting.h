// The preview meeting: the body of a preview host (preview mode listens to nothing). It plays a scripted meeting
// through the outputs a live session feeds and ends it as a live meeting ends, with final notes.
//
//   preview_meeting_thread(app, std::move(start), run_base, followers, script, answers.last_line());
//
// The host entry ("core/state/host_run.h") has already joined the host it replaces and waited for that
// host's gate, and opens this host's gate once the body returns, so preview meetings follow each other
// strictly; a start cancelled meanwhile never reaches the body.
//
// The body, in order: nothing at all when the host was told to stop (its cancel flag); the last status
// emptied; the meeting's start (milliseconds since 1970, the user's language of effective_languages) recorded
// and subtitles kept from then; the script made for the settings in force with its line ids from `run_base`;
// my speech told the meeting runs; the script played (preview_play) until the host is told to stop or the user
// ends the meeting (its ending flag); my speech told it is over; the final notes object (final_notes_object);
// the end reported (session_end_report). Runs on the host's thread and blocks it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/records/meeting_followers.h"
#include "core/state/host_run.h"
#include "os/preview/preview_play.h"
#include "settings/record.h"

namespace tavro::app::core {
class App;
}

namespace tavro::app::os {

// PreviewMeetingScript: the scripted meeting preview mode plays (the program's is preview mode's own).
struct PreviewMeetingScript {
  // lines: the meeting for `settings`, its line ids counted from `base`.
  std::function<std::vector<PreviewEntry>(const settings::Settings& settings, std::uint64_t base)> lines;
  // fitting_notes: the script's notes entry that fits the lines shown up to the line id `last_line`, if any.
  std::function<std::optional<nlohmann::json>(std::span<const PreviewEntry> script, std::uint64_t last_line)>
      fitting_notes;
};

// final_notes_object: the notes a preview meeting ends with: the last notes it played; else, when the user
// stopped it (and it was not cancelled), the script's fitting notes; else an empty object. "final" is set true
// in every case.
nlohmann::json final_notes_object(const std::optional<nlohmann::json>& played, bool user_stopped,
                                  const std::function<std::optional<nlohmann::json>()>& fitting);

// session_end_report: the end of a session without an engine (the preview's), as a live meeting's ends. When
// the user stopped it, the final notes go out as the closing "notes" payload through the meeting's outputs
// (scripted_payload_send, with "kind" "notes" when they have none); a cancelled one sends nothing. Then the
// meeting's followers' end ("core/records/meeting_followers.h"), with the meeting ended and the
// end-of-meeting card allowed (its questions included) only when the user stopped it.
void session_end_report(app::core::App& app, core::MeetingFollowers& followers, core::EventFollowers& events,
                        const nlohmann::json& final_notes, bool user_stopped, std::uint64_t start_ms);

// preview_meeting_thread: the body above for the host `start`, whose run base is `run_base` (100 times the
// hosts installed before it); `last_line` is where the played line ids are kept (preview mode's answers read
// it). `followers` take the meeting's start, the end of its input and its end (a live meeting's moments but its
// host's start and its freeing, which preview mode has none of), `events` its payloads.
void preview_meeting_thread(app::core::App& app, app::core::HostStart start, std::uint64_t run_base,
                            core::MeetingFollowers& followers, core::EventFollowers& events,
                            const PreviewMeetingScript& script, std::atomic<std::uint64_t>& last_line);

}  // namespace tavro::app::os
