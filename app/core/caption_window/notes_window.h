// The notes window ("notes"): the notes panel of a docked caption strip, in a window of its own beside the
// caption window (below a top strip, above a bottom strip or the band). It is only ever hidden, never closed,
// so that its page keeps following the meeting. After every open and every hide the caption window hears
// "notes-window" {"open": bool}.
#pragma once

#include <string>

#include "core/records/command_handlers.h"
#include "settings/followers.h"

namespace tavro::app::core {

class App;

// notes_window_set: with `open` and the caption window shown: makes the notes window (once), sets its
// protection from capture, places it, shows and focuses it, and says it is open. Otherwise notes_window_hide.
// Only the window's creation can fail (its error).
[[nodiscard]] Result<void> notes_window_set(App& app, bool open);
// notes_window_command: the command notes_window {open}: notes_window_set; null or its error.
[[nodiscard]] CommandResult notes_window_command(const CommandContext& call);
// notes_window_follow: re-places a shown notes window beside the caption window.
void notes_window_follow(App& app);
// notes_window_hide: hides a shown notes window, then (whether or not there is one) says it is closed.
void notes_window_hide(App& app);
// notes_window_protect: the notes window's protection from screen capture, when it exists.
void notes_window_protect(App& app, bool hidden);
// notes_window_place: the notes window beside the caption window (notes_window_rect on the caption window's
// monitor, else the primary one); nothing moves when either cannot be read.
void notes_window_place(App& app);

// notes_protection_settings_follower: every change marks the notes window as the room view is marked.
settings::SettingsFollower notes_protection_settings_follower(App& app);

}  // namespace tavro::app::core
