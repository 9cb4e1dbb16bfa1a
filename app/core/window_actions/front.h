// The floating windows: the program's windows that keep on top of every other application's window ("captions",
// "notes", "typing", ...). They step back behind one of the program's ordinary windows while the user works in
// it (settings, saved meetings, ...), and a watcher puts them back on top once the user is elsewhere.
//
//   // the window event hook, for every event (user interface thread):
//   front_on_window_event(app, event);
//   // applying settings, when the profile or a keep-on-top setting changed:
//   on_top_apply(app, settings);
//
// Without a window manager (AppParts::window_manager) nothing is restacked.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assets/window_decl.h"
#include "core/windows/windows.h"
#include "settings/followers.h"
#include "settings/record.h"

namespace tavro::app::core {

class App;

// FrontKind: what the foreground window is: one of the program's windows without a floating declaration (or
// another window of this process), a floating one, another process's window, or none.
enum class FrontKind { Ordinary, Floating, Other, Unknown };

// front_kind_name: "Ordinary", "Floating", "Other", "Unknown".
std::string_view front_kind_name(FrontKind kind);

// floating_declared: the window table declares `label` kept on top.
bool floating_declared(std::span<const assets::WindowDecl> table, std::string_view label);

// keeps_on_top: for "captions" and "notes", `viewing_on_top` while the profile is "viewing", else
// `caption_on_top`; true for every other label.
bool keeps_on_top(const settings::Settings& settings, std::string_view label);

// floating_windows: the program's open windows with a floating declaration that keep on top, in their order
// of creation with "captions" last.
std::vector<std::string> floating_windows(App& app);

// front_kind: the kind of the foreground window; Unknown when it cannot be told.
FrontKind front_kind(App& app);
// foreground_class: the class of the foreground window, at most 64 characters (invalid UTF-8 replaced); ""
// when there is none.
std::string foreground_class(App& app);

// front_on_window_event: a window of the program gained the focus and is not floating: the floating windows
// give way to it; a window went, lost the focus, or a floating one gained it while they have given way: a
// front watcher starts. Every other event: nothing.
void front_on_window_event(App& app, const WindowEvent& event);

// front_give_way: the floating windows step back directly behind the window `label`, in order, and stop
// keeping on top; "front: the floating windows give way to {label}" goes to stderr.
void front_give_way(App& app, std::string_view label);

// front_watch: the front watcher's body: polls front_kind every 150 ms on the App's clock until the user is
// in an ordinary window (the windows stay behind), in a floating one, in another application's window three
// times running, or the polls run out (eight at most); then floats the windows again on the user interface
// thread with the last answer. Returns that answer.
FrontKind front_watch(App& app);

// front_float_again: unless the foreground window is now an ordinary one, and only when the windows have
// given way (the flag is cleared at once, so one watcher acts): writes "front: the floating windows float
// again (front {answer}, class {class})" to stderr, traces {"kind": "window", "what": "float-again", "why"}
// and makes each floating window keep on top again, in order.
void front_float_again(App& app, FrontKind answer);

// on_top_apply: sets the keep-on-top of "captions" and "notes" from the settings; when that is on and one of
// the program's ordinary windows has the focus, the floating windows give way to it.
void on_top_apply(App& app, const settings::Settings& settings);

// on_top_settings_follower: a change of a keep-on-top key applies it (on_top_apply).
settings::SettingsFollower on_top_settings_follower(App& app);

}  // namespace tavro::app::core
