// The answers a finished meeting still gives.
//
// When a session ends, its meeting's followers bring themselves up to date ("core/records/meeting_followers.h":
// the end-of-meeting card may be offered with the final notes, the notes-saving and the subtitle-keeping states
// are announced again, the meeting's corrections of misheard terms end). When the card takes questions, the host
// goes on answering them (host_answers_after_end): the finished session's Controls go into the slot's ask link,
// its answers reach the pages with the kept lines they quote, and the phase ends after 300 seconds without a
// question or an answer, when the link is closed by someone else, when the session's events end, or when the
// host is told to stop or to release (within about 150 ms).
//
//   host_answers_after_end(app, followers, cells, flags,
//                          {.controls = finished_controls, .closing_notes = closing, .start_ms = start,
//                           .finished = true},
//                          session.get());
//
// Runs on the host's thread; the ask link is reached by the question commands from other threads, each side
// holding its lock only to read or write it.
#pragma once

#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

#include "core/records/meeting_followers.h"
#include "core/state/host_cells.h"
#include "core/state/host_run.h"
#include "engine/controls.h"
#include "engine_host/listening/session_handle.h"

namespace tavro::app::core {
class App;
}

namespace tavro::app::engine_host {

// kAnswerWindow: how long a finished meeting answers after its last question or answer.
inline constexpr base::Duration kAnswerWindow = std::chrono::seconds(300);
// kAnswerWait: the longest wait for one event of the finished session.
inline constexpr base::Duration kAnswerWait = std::chrono::milliseconds(150);

// recall_quotes: copies of the kept lines that a found answer's `lines` names, in their order; an element that
// is no non-negative integer, or names no kept line, gives nothing; `lines` missing or no array gives an empty
// list. The host stores the list under "quotes" of the answer, replacing what was there.
nlohmann::json recall_quotes(const nlohmann::json& event, const app::core::KeptLineRecords& kept);

// answer_found: whether an "answer" payload's `outcome` is the text "found".
bool answer_found(const nlohmann::json& payload);

// AnsweringEnd: the end of a session, for the answering phase.
struct AnsweringEnd {
  std::optional<engine::Controls> controls;     // the finished session's, when it ended after final notes
  std::optional<nlohmann::json> closing_notes;  // the closing notes payload
  std::uint64_t start_ms = 0;                   // the meeting's start time
  bool finished = false;                        // the meeting was finished (not stopped)
  bool restarting = false;                      // the engine restarts at once
};

// host_answers_after_end: sets `lingering` to whether `end` holds Controls; the meeting's followers' end
// (meeting ended: finished; quiet: restarting; the closing notes; card allowed: whether Controls are held).
// Without Controls, the kept lines the answers quote (MeetingEnded::answers) or a session it returns
// (`lingering` cleared). Otherwise the ask link is opened with the Controls (last use: now) and, until the phase
// ends (see above), the session's "answer" events are emitted with their quotes, each one stamping the link's
// last use; every other event is dropped. Then the link is closed, `lingering` cleared and the followers told the
// meeting is freed (with its start).
void host_answers_after_end(app::core::App& app, app::core::MeetingFollowers& followers,
                            const app::core::HostCells& cells, const app::core::HostFlags& flags, AnsweringEnd end,
                            SessionHandle* session);

}  // namespace tavro::app::engine_host
