// The viewing band: while watching (profile "viewing") the caption window is a band along the bottom of a
// screen, over the video. Clicks reach the video through it except over its page's tools; the unlock shortcut
// makes the whole band take clicks. One watcher thread per caption window decides every kBandCycle.
//
//   band_handle_set(app.records().band, rects);   // the band's page reports its tools (band_handle)
//   band_unlock_toggle(app);                      // the shortcut band_unlock
//   band_watch_start(app);                        // the caption window's handlers are attached
//
// The caption window hears "band" {"through": bool, "unlocked": bool} whenever either changes.
#pragma once

#include <span>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/clock.h"
#include "core/records/band_record.h"
#include "core/records/command_handlers.h"
#include "core/windows/screens.h"
#include "core/windows/windows.h"
#include "platform/window_manager.h"
#include "settings/followers.h"
#include "settings/record.h"

namespace tavro::app::core {

class App;

inline constexpr base::Duration kBandCycle = std::chrono::milliseconds(80);
// kBandToolMargin: page pixels around a tool rectangle that still count as over it.
inline constexpr double kBandToolMargin = 6.0;

// band_rects_of: the rectangles of the page's list, each {x, y, width, height} or [x, y, width, height]; an
// entry of another shape is dropped.
std::vector<BandRect> band_rects_of(const nlohmann::json& rects);
// band_handle_set: replaces the tool rectangles with those of `rects` whose four numbers are finite.
void band_handle_set(Band& band, std::span<const BandRect> rects);
// band_handle_command: the command band_handle (rects) → null; the page then hears "band" as things stand.
[[nodiscard]] CommandResult band_handle_command(const CommandContext& call);

// band_unlock_toggle: while watching, flips `unlocked` and tells an open caption window.
void band_unlock_toggle(App& app);

// band_stir: wakes the watcher, which outside watching rests until the profile changes or its caption window
// goes (the window's handler stirs it then). A profile change also registers the global shortcuts again
// (band_settings_follower).
void band_stir(App& app);

// band_pointer_over: the pointer at `at` is over one of `rects`, kBandToolMargin included.
bool band_pointer_over(std::span<const BandRect> rects, PagePoint at);

// band_pass_through: clicks pass through the caption window while `active`, not unlocked and the pointer not
// over a tool (a failed pointer query counts as over). When that changes, the window is told to let clicks
// through or take them again and its page hears "band".
void band_pass_through(App& app, bool active);

// band_monitor_pick: the band's screen among `list`: the one `viewing_monitor` names; while that one is
// unplugged the primary, else `current`, else the first; with no name chosen `current`, else the primary, else
// the first. A monitor matches by name and position. An empty list: none.
std::optional<Screen> band_monitor_pick(const ScreenList& list, const std::optional<Screen>& current,
                                        const std::string& viewing_monitor);
// band_monitor: band_monitor_pick over the App's monitors and the caption window's own one.
std::optional<Screen> band_monitor(App& app, const settings::Settings& settings);
// band_area: where the band docks on `screen`: the whole screen while another program fills it
// (`full_screen`), else its work area.
platform::WmRect band_area(App& app, const Screen& screen);

// Covering: what band_foreground_covers found, with the foreground window (none when nothing has it).
struct Covering {
  enum class Answer { Covered, NotCovered, NoForeground } answer = Answer::NoForeground;
  std::optional<platform::WindowId> foreground;
};

// kCoverWalk: how many windows down from the foreground one band_foreground_covers looks at.
inline constexpr std::size_t kCoverWalk = 512;

// band_foreground_covers: walks down the stacking order from the foreground window, skipping the windows of
// process `own_pid`, hidden ones and utility and toolbar windows; the first that overlaps `screen` decides:
// covered when it holds the whole screen, except the desktop, which never covers. Nothing overlapping: not
// covered. A failed query of a window skips it.
Covering band_foreground_covers(platform::WindowManager& wm, const platform::WmRect& screen, std::uint32_t own_pid);

// band_watch_start: clears `through` and starts the watcher unless one runs (`watching`). The watcher ends
// within a cycle of the caption window's end (outside watching, of its stir); a caption window made again
// starts exactly one new watcher.
// A thread that cannot be started ends the program ("failed to spawn thread").
void band_watch_start(App& app);

// band_settings_applied: the profile changed: registers the global shortcuts again from the settings in force
// (the unlock key is held only while watching); leaving watching locks the band again; the watcher is stirred.
void band_settings_applied(App& app, bool viewing);

// band_settings_follower: a profile change registers the global shortcuts again and, when not watching,
// locks the band again (band_settings_applied).
settings::SettingsFollower band_settings_follower(App& app);

}  // namespace tavro::app::core
