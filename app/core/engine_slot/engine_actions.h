// The engine slot's operations that need the application: re-announcing the state, ending the session,
// the preview host, releasing the kept capture, and starting listening from a worker thread.
//
//   if (app.state().engine.engine_alive()) return status_emit(app);   // starting again only re-announces
//   engine_finish(app);                                                // the user ends listening
#pragma once

namespace tavro::app::core {

class App;

// status_emit: emits "engine" to every window with the host's last state object; nothing while the host has
// reported none.
void status_emit(App& app);

// engine_finish: the user ends the session: raises the stop request; with no host installed while a
// background restart is under way, releases the kept capture (capture_share_release); a host whose status
// is "failed" is stopped and joined before this returns, and the meeting record reset (notes_record_reset);
// any other installed host is told to end and winds
// down on its own, this returning at once.
void engine_finish(App& app);

// preview_host_start: the start of preview mode in place of a live session: clears the stop request, sets
// the model kind to kModelNone and installs the preview's host, as host_install does; its body is the
// program's preview meeting (program_preview(app).preview_meeting), given the run's number times 100. The running
// rehearsal is ended first and its suspension held until this returns.
void preview_host_start(App& app);

// capture_share_release: takes the kept capture share out of the slot and empties its capture slot when
// there was one; then, in every case, re-announces the notes-saving state.
void capture_share_release(App& app);

// start_session: starts listening as the page command start does: the App's start_listening (AppParts), when it
// has one. Any thread (the drive script's steps, the auto-listen watcher's follower when it hears speech).
void start_session(App& app);

}  // namespace tavro::app::core
