// Each window's own handlers, attached when create_with makes the window (close_handler_add,
// caption_handlers_add, window_handlers_attach). They run on the user interface thread and never block:
// waiting work goes to the task runtime.
//
//   close_handler_add(app, "captions");   // the system's close of a live window asks the page instead
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/windows/windows.h"

namespace tavro::app::core {

class App;

// ask_before_close: a close request of "captions" or "room" while a live session runs (engine_alive) is
// refused: the window keeps open, takes the focus, and only its page hears "close-asked" with its label; the
// page then asks as its own close button does. Any other close goes ahead.
void ask_before_close(App& app, const WindowEvent& event);

// CaptionWindowSteps: what the caption window's events set off (the program's steps unless a test swaps them).
struct CaptionWindowSteps {
  std::function<void(App&)> snap_follow_start;
  std::function<void(App&)> placement_saver_start;
  std::function<void()> app_bar_remove;
  std::function<void(App&)> frame_redraw;
};
// caption_window_steps: the program's steps.
CaptionWindowSteps caption_window_steps();

// caption_window_events: moved: the snap follow first; moved or resized: the move stamp (Tray::moved_at) set to
// now, and the placement saver started when no stamp was set (so one saver at a time, however many moves);
// destroyed: the app bar removed; focus gained or lost: the frame redrawn.
void caption_window_events(App& app, const WindowEvent& event, const CaptionWindowSteps& steps);

// setup_window_events: destroyed before set-up is done and with no live session: the prepared models go.
void setup_window_events(App& app, const WindowEvent& event);
// ended_window_events: close requested with no live session: the start window opens (a task); the close goes
// ahead either way. Destroyed: the end-of-meeting card is emptied and a host lingering over the ended meeting
// is told to stop lingering (engine_stop_with false).
void ended_window_events(App& app, const WindowEvent& event);
// settings_window_events: destroyed: an own-voice recording in progress is stopped and dropped (a task).
void settings_window_events(App& app, const WindowEvent& event);
// speech_window_events: destroyed: for "speak" the virtual camera stops (camera_stop), then the my-speech run
// of the window `label` ends (a task).
void speech_window_events(App& app, std::string_view label, const WindowEvent& event);
// selection_window_events: losing the focus hides the window (it stays).
void selection_window_events(App& app, const WindowEvent& event);
// rehearsal_window_events: destroyed: the running rehearsal is taken out of its slot, which stops it.
void rehearsal_window_events(App& app, const WindowEvent& event);

// close_handler_add: attaches ask_before_close to the window `label`.
void close_handler_add(App& app, std::string_view label);
// caption_handlers_add: starts the band watcher, then attaches caption_window_events to "captions".
void caption_handlers_add(App& app);
// window_handlers_attach: the handlers of a window just made: "captions" (ask_before_close, its events),
// "room" (ask_before_close, speech), "setup", "ended", "settings", "speak", "selection", "rehearsal".
void window_handlers_attach(App& app, std::string_view label);

}  // namespace tavro::app::core
