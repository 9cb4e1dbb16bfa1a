// engine_host_run: the engine host of one live run, on its host thread: it starts the session, publishes its
// controls and its speech queue's parts in the engine slot, hands every event of the session to the
// fan-out ("engine_host/event_fanout.h"), watches the speech queue, finishes the meeting when asked, and
// hands the end to the answering phase ("engine_host/host_answers.h") before it drops the session.
//
//   engine_slot_start(app, std::move(config), {}, {}, /*restart=*/false,
//                     [services](app::App& app, LiveRun run) { engine_host_run(app, std::move(run), services); });
//
// Start, in order: the nearby room is reset (its flag: the audio comes from a recording, once or in a loop);
// unless the start is quiet, the notes-saving state is announced; the slot's status is emptied; the settings
// arm "cpu-recognition-slow" (`accelerator` "cuda" or "cpu") and give the recommended build (the GPU probe of
// AppState); the session starts paused when the user or connected mode paused listening; the recognizer is
// named by the configuration's kind (0 "parakeet", 1 "whisper", any other none; a kind left to the language
// by the kind the language gives); the notes flag is the
// configuration's notes or same-language notes; the session starts with the meeting's next line id (a start
// that fails becomes the "failed" state {code "engine", error, recognizer}, sent through the fan-out, and the
// host goes to its end). Then, under the controls' lock and within it the extra pairs': the listeners' pairs
// go to the session, its Controls into the slot, its paused flag is set; the condensed pace and the names
// listened for are sent; {kind "speakers-agreed"} or {kind "offer-speakers"} with speaker labelling; the
// speech queue starts (with a voice per speaker: {kind "offer-speaker-voices"}); the screen reader starts
// with either screen flag; the meeting's start time is set once (the first session of a meeting keeps it);
// the meeting record, the kept subtitles and my speech are told.
//
// Each pass: leave after final notes came while finishing, or when the stop flag is up; the glossary updates
// of the host's channel go to the session (the user's, then the team's); with the ending flag up the session
// is asked once for its final notes and given 30 seconds; the speech queue's held device is reported when
// it changed ("speech-held") and its missing voice ends it ("whisper-unavailable", bundled false); then the
// next event is waited for at most 150 ms (a closed session ends the loop at once).
//
// End, in order: the nearby room is reset, my speech told; the speech queue and the screen reader stop;
// the usage records end; the slot's voice rotation and speech queue are emptied when they are still this
// session's, and its Controls; the closing notes are made; the answering phase runs (with the session's
// Controls only when the meeting was finished and the final notes came); the session is dropped. The
// prepared models stay with the warm-up share, whose own keep timer lets them go.
//
// The host reads time from the App's clock. Nothing a follower or the session does stops it.
#pragma once

#include "engine_host/listening/host_services.h"
#include "engine_host/listening/live_run.h"

namespace tavro::app::core {
class App;
}

namespace tavro::app::engine_host {

// kEventWait: the longest wait for one event of the session.
inline constexpr base::Duration kEventWait = std::chrono::milliseconds(150);
// kFinishWait: how long a finishing session is given for its final notes.
inline constexpr base::Duration kFinishWait = std::chrono::seconds(30);

// engine_host_run: the host of `run` with `services`; returns once the session is dropped.
void engine_host_run(app::core::App& app, LiveRun run, const HostServices& services);

}  // namespace tavro::app::engine_host
