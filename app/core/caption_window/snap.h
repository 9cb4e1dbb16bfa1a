// Snapping the floating caption window to a screen edge: while the user drags it, a thread follows the pointer
// (snap_pass.h decides each pass), outlines the strip it would dock as on the snap board, and docks it there
// when the button goes up over a target; a drag that ends elsewhere saves the floating placement.
//
//   // the caption window's handler, for each Moved event:
//   snap_follow_start(app);
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/caption_window/caption_geometry.h"
#include "core/caption_window/snap_pass.h"
#include "settings/record.h"

namespace tavro::app::core {

class App;

// caption_snappable: snapping is on, the profile is not "viewing", the caption window is the live window and
// not mini captions, and it floats (caption_position neither "top" nor "bottom").
bool caption_snappable(const settings::Settings& settings, bool one_on_one);

// SnapThreadStart: starts `body` on a thread of its own; false when no thread started.
using SnapThreadStart = std::function<bool(std::function<void()> body)>;

// snap_follow_start: the caption window moved: unless a follow runs, the primary button is down, the window
// may snap and no caption sample is shown, starts a follow (snap_drag) on the thread "tavro-snap", owned by
// the App's records().changes. Never blocks. When the thread does not start, the next drag may try again.
void snap_follow_start(App& app);
void snap_follow_start(App& app, const SnapThreadStart& start);
// snap_following: a follow runs now.
bool snap_following(App& app);

// snap_drag: the follow thread's body: makes the board, follows, hides the board; then docks at the target
// after a pause of 80 ms, or saves the floating placement. Once the owner closes (the program goes) it ends at
// its next wait without docking or saving.
void snap_drag(App& app);
// snap_follow: passes every 24 ms (the App's clock) until the button goes up (the target shown then) or the
// window is being resized (none).
std::optional<SnapTarget> snap_follow(App& app);
// snap_dock: docks the caption window at `edge` of `monitor` ({"caption_position": edge}), unless it may no
// longer snap; a failure writes "snap: docking failed: " and the error to stderr.
void snap_dock(App& app, Bar edge, const std::string& monitor);

}  // namespace tavro::app::core
