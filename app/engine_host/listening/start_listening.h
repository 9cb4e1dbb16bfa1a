// start_listening: what happens between a page's start and a running live session. It answers nothing: every
// outcome reaches the pages as an "engine" event (or "settings"). Runs on a task of the task runtime, never on
// the user interface thread.
//
//   app.tasks().spawn([&app] { start_listening(app); });   // the page command start
//
// In order:
//   1. a live engine is only re-announced (status_emit): a second start never starts a second session;
//   2. while a media file is captioned: the notice "file-captions-busy", nothing else;
//   3. in preview mode: the preview's host starts (preview_host_start), the tray is refreshed;
//   4. the trace record {"kind": "command", "what": "start"};
//   5. the per-session language memory is cleared in the settings in force (`viewing_corrected` false,
//      `meeting_pinned` and `viewing_heard` empty); when any was set it is saved (skipped while an unreadable
//      settings file waits for its backup; a failed save is dropped) and, after the lock, "settings" goes out
//      with the page settings of the copy taken under that lock;
//   6. `accelerator` "cuda": the notice "no-cuda-build" (the start goes on);
//   7. the session of the copy (the App's session_config_build): its failure is the one "failed" state
//      {code: missing_models_reason, error}, traced and emitted; otherwise the run starts in the engine slot
//      (engine_slot_start with the session's extras and voice plan, the screen flags, no restart) and the
//      tray is refreshed.
// The settings lock is held only while the memory is cleared, saved and copied; never across an emit or the
// engine's start.
#pragma once

#include "engine_host/listening/live_run.h"
#include "settings/record.h"

namespace tavro::app::core {
class App;
}

namespace tavro::app::engine_host {

// screen_flags_of: what a session of `settings` reads from the screen: terms when `screen_terms` is on, and
// slides when `slide_translation` is on and the captions are translated or the profile is "talk"; neither
// for the profile "viewing".
ScreenFlags screen_flags_of(const settings::Settings& settings);

// start_listening: the start above; the run's host is `body` (tests give their own).
void start_listening(app::core::App& app, const LiveHostBody& body = engine_host_thread);

}  // namespace tavro::app::engine_host
