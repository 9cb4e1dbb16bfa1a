// My speech: the user's own lines recognised and translated by a second live session beside the meeting's, sent
// to the windows that take it ("speak", "room": the event "my-speech") and, as said, to the room and the captions
// ("my-line").
// The meeting itself can take it too ("meeting"), then a run goes on without a window. All operations work on
// AppState's MySpeech ("core/state/my_speech.h") and may be called from any thread.
//
//   if (my_speech_take(app, "speak")) ... start or catch up (the start command);
//   my_speech_end(app, runs, "speak");                  // the window stopped or closed
//   my_speech_publish(app, ctx.state, ctx.takers, record);   // every record of a run
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "assist/my_speech/my_speech_runs.h"
#include "core/assist_hooks.h"
#include "core/assist_steps.h"
#include "core/records/event_followers.h"
#include "core/records/meeting_followers.h"
#include "settings/followers.h"

namespace tavro::app::assist {

// my_speech_take: `label` ("speak", "room" or "meeting"; any other is refused: false) joins the takers; the
// mic share is on exactly while "room" is among them. True when the label is a taker now.
bool my_speech_take(core::App& app, std::string_view label);

// my_speech_end: `label` leaves. The last taker gone halts the run; "speak" leaving tells the camera "paused";
// a window run left with the meeting alone goes on as a meeting-only run (my_speech_restart).
void my_speech_end(core::App& app, const MySpeechRuns& runs, std::string_view label);

// my_speech_running: a run's thread has not returned and the last state record is not "failed".
bool my_speech_running(core::App& app);

// my_speech_replay: the last state record and then the last voice record, each when there is one, as
// "my-speech" to the window `label`.
void my_speech_replay(core::App& app, std::string_view label);

// my_speech_publish: one record of a run: a "state" record is kept in `state`; the takers but "meeting" get it
// as "my-speech" in their order (the camera's painter once before, when "speak" is among them); its as_said
// payload goes as "my-line" (my_line_emit), with or without takers.
void my_speech_publish(core::App& app, const core::JsonSlot& state, const core::TakerSet& takers,
                       const nlohmann::json& record);

// my_line_emit: `said` as "my-line" to the open windows whose page takes it (core::room_and_captions_listeners:
// the room and the captions), in the order of the window list.
void my_line_emit(core::App& app, const nlohmann::json& said);

// my_speech_fail: publishes {"kind": "state", "state": "failed", "code": code} with the keys of `extra`.
void my_speech_fail(core::App& app, std::string_view code, const nlohmann::json& extra = nlohmann::json::object());

// my_speech_halt: stops the run, clears both slots, drops the reader and tells the camera "paused". Sends no
// "my-speech": a window that stopped shows its own paused state.
void my_speech_halt(core::App& app);

// my_speech_restart: a run for the takers without a window's request: the preview in preview mode, else a
// meeting-only configuration (on a graphics card only, fitting beside a meeting that runs); none halts.
void my_speech_restart(core::App& app, const MySpeechRuns& runs);

// meeting_only_config: `config` made into a run for the meeting alone: the meeting-only mark, the meeting link
// asked for, no language following, no drafts and no speed notices, and the speed tier "slow".
void meeting_only_config(engine::SessionConfig& config);

// my_speech_spawn: replaces the run with a real run over `config` (given the hush, the echo check against the
// program's playback levels when it hears a microphone and, when it asks, the meeting link in the own-speech
// role) on the thread "my-speech".
void my_speech_spawn(core::App& app, const MySpeechRuns& runs, engine::SessionConfig config);

// my_speech_preview_spawn: replaces the run with the preview's scripted own lines.
void my_speech_preview_spawn(core::App& app, const MySpeechRuns& runs);

// my_speech_meeting_check: the meeting's session runs (`on`) or not. A qualifying meeting (my_words on,
// notice_accepted above 3, profile "" or "meeting", source "system") takes my speech and starts a run when
// none goes; otherwise "meeting" leaves.
void my_speech_meeting_check(core::App& app, const MySpeechRuns& runs, bool on);

// my_speech_pair_follower: the meeting's follower of my speech's pack: the language a line of the meeting was
// heard in (not while the profile is "viewing") makes the pack from Korean into it (my_speech_pack_update), so
// that my speech can answer in the language last heard from the other side.
core::EventFollower my_speech_pair_follower(core::App& app);

// my_speech_give_way: captions with `config` start: while my speech runs and their models are known not to
// fit beside it, it halts and fails with "meeting-first".
void my_speech_give_way(core::App& app, const MySpeechRuns& runs, const engine::SessionConfig& config);

// my_speech_hooks_add: my speech's part of the core's hooks over `runs`: my_speech_end, the meeting check, and
// after what `hooks` already does, the give-way and the exit's halt.
void my_speech_hooks_add(core::AssistHooks& hooks, const MySpeechRuns& runs);

// my_speech_settings_follower: a change of what my speech follows has it check the meeting again with whether a
// live session runs now (AssistHooks::my_speech_meeting_check), on the blocking pool: starting or ending my
// speech beside the meeting waits on its run's thread, never on the saving thread.
settings::SettingsFollower my_speech_settings_follower(core::App& app);

// my_speech_meeting_follower: my speech follows the meeting's session: on when it runs, off when its input ends
// (AssistHooks::my_speech_meeting_check).
core::MeetingFollower my_speech_meeting_follower(core::App& app);

}  // namespace tavro::app::assist
