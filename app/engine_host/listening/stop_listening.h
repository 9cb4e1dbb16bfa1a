// stop_listening: the user ends listening (the tray's "toggle", the listen shortcut, auto-listen's silence).
//
// In order: the trace record {"kind": "command", "what": "end"}; a pause is dropped (and, when an engine was
// alive or starting, the auto-listen watcher starts again); the watcher learns the session ended; the live run
// ends with its notes (engine_finish); the caption window (app bar removed) and the room view are hidden, and
// the room's own lines end (my_speech_end for "room", as a blocking task) when the room view exists; a
// one-on-one meeting's hold on the live window ends (switch_mode); "engine" {"kind": "state", "state":
// "stopped"} goes to every window, then tray_refresh. Window operations that fail are dropped. Any thread
// that may block on the engine's end.
#pragma once

namespace tavro::app::core {
class App;
}

namespace tavro::app::engine_host {

void stop_listening(app::core::App& app);

}  // namespace tavro::app::engine_host
