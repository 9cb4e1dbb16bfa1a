/*
 * Runs the viewing band from a watcher thread: each cycle settles whether clicks pass through, and
 * while the band is active every tenth one also checks the screens, a window covering the band's
 * screen and the band's own place, docking again when something moved. The thread and its callers
 * share the Band record: flags, a replaceable list of tool rectangles, and a stir count guarded by
 * the watchers' mutex. Outside watching the thread rests on that count, so a change it must notice
 * has to be made first and followed by band_stir, as band_settings_applied does.
 */
#include "core/caption_window/band.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/app.h"
#include "core/caption_window/caption_dock.h"
#include "core/caption_window/caption_geometry.h"
#include "core/caption_window/caption_label.h"
#include "core/emitter.h"
#include "core/fatal.h"
#include "core/records/managed_records.h"
#include "core/state/app_state.h"
#include "core/tray/shortcut_keys.h"

namespace tavro::app::core {

namespace {

Band& band_of(App& app) { return app.records().band; }

void band_event(App& app, bool through, bool unlocked) {
  (void)app.emitter().emit_to(kCaptions, "band", {{"through", through}, {"unlocked", unlocked}});
}

std::optional<double> number_of(const nlohmann::json& value) {
  if (!value.is_number()) return std::nullopt;
  return value.get<double>();
}

// All four values stay empty unless the entry has one of the two shapes, so an array of three
// numbers ends as no rectangle. Extra object members are ignored.
std::optional<BandRect> rect_of(const nlohmann::json& entry) {
  std::optional<double> x, y, width, height;
  if (entry.is_array() && entry.size() == 4) {
    x = number_of(entry[0]), y = number_of(entry[1]), width = number_of(entry[2]), height = number_of(entry[3]);
  } else if (entry.is_object()) {
    const auto member = [&entry](const char* name) -> std::optional<double> {
      const auto found = entry.find(name);
      return found == entry.end() ? std::nullopt : number_of(*found);
    };
    x = member("x"), y = member("y"), width = member("width"), height = member("height");
  }
  if (!x || !y || !width || !height) return std::nullopt;
  return BandRect{.x = *x, .y = *y, .width = *width, .height = *height};
}

// watcher_sleep: one cycle on the App's clock; false when the program goes first.
bool watcher_sleep(App& app, BandWatcherHold& hold) {
  std::unique_lock lock(hold.mutex);
  return !app.clock().wait_until(lock, hold.woken, app.clock().now() + kBandCycle, [&hold] { return hold.closing; });
}

// watcher_stirs: how often the watcher was stirred so far (band_stir).
std::uint64_t watcher_stirs(Band& band) {
  std::lock_guard lock(band.watchers.mutex);
  return band.stirs;
}

// watcher_rest: outside watching the band has nothing to watch: sleeps until it is stirred after `seen`;
// false when the program goes first.
bool watcher_rest(App& app, Band& band, std::uint64_t seen) {
  // Compares a count instead of relying on the wake-up itself: if `seen` is 4 and a stir makes it
  // 5 before this wait begins, the predicate holds at once and the stir is not lost.
  BandWatcherHold& hold = band.watchers;
  std::unique_lock lock(hold.mutex);
  (void)app.clock().wait_until(lock, hold.woken, base::SteadyTime::max(),
                               [&] { return hold.closing || band.stirs != seen; });
  return !hold.closing;
}

bool band_viewing(App& app) {
  // Read under the settings lock: every 80 ms, a copy of the whole record would cost more than the check.
  return app.state().settings.read([](const settings::Settings& s) noexcept { return s.profile == "viewing"; });
}

// `viewing` is passed in so that one reading of the profile decides both this pass and whether the
// watcher then rests.
bool band_active(App& app, bool viewing) {
  if (!viewing) return false;
  const Result<bool> visible = app.windows().visible(kCaptions);
  if (!visible || !*visible) return false;
  const Result<bool> minimized = app.windows().minimized(kCaptions);
  return !(minimized && *minimized);
}

// BandLook: what the watcher keeps between its full-screen looks.
struct BandLook {
  // Counts the cycles that found the window open. The first look can come on the tenth, about 10 ×
  // 80 ms = 800 ms after the start.
  std::uint64_t cycle = 0;
  // The foreground window when a raise was last due; empty at first, so the first look that finds
  // one counts as a change.
  std::optional<platform::WindowId> last_foreground;
  std::optional<std::vector<Screen>> screens;
};

// Compares by index, so the same screens in another order count as changed. Size and work area
// count too, unlike in same_monitor, because a moved panel shifts the docking place.
bool same_screens(const std::vector<Screen>& a, const std::vector<Screen>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].name != b[i].name || a[i].x != b[i].x || a[i].y != b[i].y || a[i].width != b[i].width ||
        a[i].height != b[i].height || !(a[i].work == b[i].work)) {
      return false;
    }
  }
  return true;
}

void band_raise(App& app) {
  platform::WindowManager* wm = app.window_manager();
  if (wm == nullptr) return;
  if (Result<platform::WindowId> id = app.windows().native_id(kCaptions)) (void)wm->raise_on_top(*id);
}

// kBandPlaceSlack: physical pixels a placed band may be off by, the rounding of a scaled screen's logical pixels.
constexpr std::int64_t kBandPlaceSlack = 2;

// band_misplaced: the caption window is not where the band docks on `monitor`: a toolkit or window manager can
// drop a placement made while the window is still being shown. A failed query counts as placed.
bool band_misplaced(App& app, const settings::Settings& settings, const Screen& monitor) {
  const Result<WindowPlacement> placement = app.windows().placement(kCaptions);
  if (!placement) return false;
  const platform::WmRect wanted =
      bar_edge_rect(Bar::Bottom, strip_height(settings.top_height, monitor.scale), band_area(app, monitor));
  const WindowRect& inner = placement->inner;
  // Differences are taken in 64 bits. With a slack of 2, a wanted y of 864 accepts 862 to 866.
  const auto off = [](std::int64_t have, std::int64_t want) { return std::abs(have - want) > kBandPlaceSlack; };
  return off(inner.x, wanted.x) || off(inner.y, wanted.y) || off(inner.width, wanted.width) ||
         off(inner.height, wanted.height);
}

// band_look: the tenth cycle's check of the screens and of a window filling the band's screen.
void band_look(App& app, const settings::Settings& settings, BandLook& look) {
  Band& band = band_of(app);
  const std::vector<Screen> now = app.windows().screens().screens;
  const bool screens_changed = look.screens && !same_screens(*look.screens, now);
  look.screens = now;
  const std::optional<Screen> monitor = band_monitor(app, settings);
  // Starts from the last answer, which stands when there is no monitor, no window manager or no
  // foreground window.
  bool full = band.full_screen.load();
  platform::WindowManager* wm = app.window_manager();
  if (monitor && wm != nullptr) {
    const platform::WmRect whole{
        .x = monitor->x,
        .y = monitor->y,
        .width = static_cast<std::int32_t>(std::min<std::uint32_t>(monitor->width, INT32_MAX)),
        .height = static_cast<std::int32_t>(std::min<std::uint32_t>(monitor->height, INT32_MAX))};
    const Covering found = band_foreground_covers(*wm, whole, static_cast<std::uint32_t>(::getpid()));
    bool raise = false;
    if (found.answer == Covering::Answer::NoForeground) {
      // Losing the foreground makes a raise due once; the next look finds both values empty and
      // leaves the band alone.
      raise = found.foreground != look.last_foreground;
    } else {
      full = found.answer == Covering::Answer::Covered;
      // While covered, a raise is due at each look, even under an unchanged foreground window.
      raise = found.foreground != look.last_foreground || full;
    }
    if (raise) {
      const bool on_top = settings.profile == "viewing" ? settings.viewing_on_top : settings.caption_on_top;
      if (!app.records().front_given_way.load() && on_top) band_raise(app);
      // Recorded even when the raise was withheld, so permission given later does not make the
      // same window count as a new one.
      look.last_foreground = found.foreground;
    }
  }
  // Stored before the check and the docking below, because band_area reads it: band_misplaced
  // would otherwise measure against the former area.
  const bool was = band.full_screen.exchange(full);
  if (screens_changed || was != full || (monitor && band_misplaced(app, settings, *monitor))) {
    caption_dock_in_force(app, true);
  }
}

void band_watcher_run(App& app) {
  Band& band = band_of(app);
  BandLook look;
  for (;;) {
    if (!watcher_sleep(app, band.watchers)) return;
    if (!app.windows().exists(kCaptions)) {
      // Order matters: clear first, then look again. band_watch_start returns early while
      // `watching` is true, so a window opened just before this store would have no watcher if the
      // thread ended without the second look.
      band.watching.store(false);
      if (!app.windows().exists(kCaptions)) return;
      // The window came back meanwhile: go on, unless its own watcher started first.
      if (band.watching.exchange(true)) return;
      continue;
    }
    ++look.cycle;
    // Taken before the profile is read, so that a change after the read stirs the rest below.
    const std::uint64_t seen = watcher_stirs(band);
    const bool viewing = band_viewing(app);
    const bool active = band_active(app, viewing);
    // Called when inactive too, since that is what gives clicks back to the window after it is
    // hidden or the profile changes.
    band_pass_through(app, active);
    // The settings are copied only for the tenth cycle's look, which reads many of them.
    if (active && look.cycle % 10 == 0) band_look(app, app.state().settings_in_force(), look);
    // Rests only after the pass above, so the window is told to take clicks again before the
    // thread sleeps. After a stir the loop still sleeps one cycle before it looks.
    if (!viewing && !watcher_rest(app, band, seen)) return;
  }
}

}  // namespace

std::vector<BandRect> band_rects_of(const nlohmann::json& rects) {
  std::vector<BandRect> out;
  if (!rects.is_array()) return out;
  for (const nlohmann::json& entry : rects) {
    if (std::optional<BandRect> rect = rect_of(entry)) out.push_back(*rect);
  }
  return out;
}

void band_handle_set(Band& band, std::span<const BandRect> rects) {
  std::vector<BandRect> kept;
  for (const BandRect& rect : rects) {
    if (std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) && std::isfinite(rect.height)) {
      kept.push_back(rect);
    }
  }
  band.handle.replace(std::move(kept));
}

CommandResult band_handle_command(const CommandContext& call) {
  Band& band = band_of(call.app);
  band_handle_set(band, band_rects_of(call.args.records("rects")));
  // The loop tells the page only when clicks start or stop passing through, which may be before the page
  // listens (the window is shown first, a reload misses it): a report hears where things stand.
  band_event(call.app, band.through.load(), band.unlocked.load());
  return nullptr;
}

void band_unlock_toggle(App& app) {
  if (app.state().settings_in_force().profile != "viewing") return;
  Band& band = band_of(app);
  const bool unlocked = !band.unlocked.load();
  band.unlocked.store(unlocked);
  if (app.windows().exists(kCaptions)) band_event(app, band.through.load(), unlocked);
}

void band_stir(App& app) {
  Band& band = band_of(app);
  {
    std::lock_guard lock(band.watchers.mutex);
    // Raised under the mutex watcher_rest waits with, so it cannot slip between that function's
    // check and its sleep. watcher_sleep shares the condition but tests `closing` alone, so a stir
    // does not shorten a cycle.
    ++band.stirs;
  }
  band.watchers.woken.notify_all();
}

bool band_pointer_over(std::span<const BandRect> rects, PagePoint at) {
  for (const BandRect& rect : rects) {
    // Both edges count as inside. With the margin of 6, a tool {10, 20, 100, 30} is hit for x from
    // 4 to 116 and y from 14 to 56.
    if (at.x >= rect.x - kBandToolMargin && at.y >= rect.y - kBandToolMargin &&
        at.x <= rect.x + rect.width + kBandToolMargin && at.y <= rect.y + rect.height + kBandToolMargin) {
      return true;
    }
  }
  return false;
}

void band_pass_through(App& app, bool active) {
  Band& band = band_of(app);
  const bool unlocked = band.unlocked.load();
  bool over = unlocked;
  if (!unlocked && active) {
    const std::vector<BandRect> rects = band.handle.copy();
    const Result<PagePoint> pointer = app.windows().pointer_in(kCaptions);
    // A pointer that cannot be read counts as over a tool: the window then takes clicks and its
    // tools stay usable.
    over = !pointer || band_pointer_over(rects, *pointer);
  }
  const bool through = active && !over;
  if (band.through.exchange(through) == through) return;
  (void)app.windows().set_pass_through(kCaptions, through);
  band_event(app, through, unlocked);
}

namespace {

bool same_monitor(const Screen& a, const Screen& b) { return a.name == b.name && a.x == b.x && a.y == b.y; }

const Screen* find_in(const ScreenList& list, const std::optional<Screen>& wanted) {
  if (!wanted) return nullptr;
  for (const Screen& screen : list.screens) {
    if (same_monitor(screen, *wanted)) return &screen;
  }
  return nullptr;
}

}  // namespace

std::optional<Screen> band_monitor_pick(const ScreenList& list, const std::optional<Screen>& current,
                                        const std::string& viewing_monitor) {
  if (list.screens.empty()) return std::nullopt;
  const Screen* primary = nullptr;
  if (list.primary) {
    for (const Screen& screen : list.screens) {
      if (screen.name == *list.primary) primary = &screen;
    }
  }
  const Screen* here = find_in(list, current);
  // Take screens A, the primary, and B, with the window on B: a chosen name that is not plugged in
  // gives A, no chosen name gives B.
  if (!viewing_monitor.empty()) {
    if (const Screen* named = screen_named(list.screens, viewing_monitor)) return *named;
    if (primary != nullptr) return *primary;
    if (here != nullptr) return *here;
    return list.screens.front();
  }
  if (here != nullptr) return *here;
  if (primary != nullptr) return *primary;
  return list.screens.front();
}

std::optional<Screen> band_monitor(App& app, const settings::Settings& settings) {
  std::optional<Screen> current;
  if (Result<Screen> own = app.windows().screen_of(kCaptions)) current = *own;
  return band_monitor_pick(app.windows().screens(), current, settings.viewing_monitor);
}

platform::WmRect band_area(App& app, const Screen& screen) {
  if (!band_of(app).full_screen.load()) return screen.work;
  static constexpr std::int64_t kMost = INT32_MAX;
  // Start 1920 with length 1280 stays 1280; with the largest 32-bit length the far edge is capped
  // and 2147483647 - 1920 = 2147481727 remains.
  const auto limited = [](std::int64_t start, std::uint32_t length) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(start + length, kMost) - start);
  };
  return platform::WmRect{.x = screen.x,
                          .y = screen.y,
                          .width = limited(screen.x, screen.width),
                          .height = limited(screen.y, screen.height)};
}

Covering band_foreground_covers(platform::WindowManager& wm, const platform::WmRect& screen, std::uint32_t own_pid) {
  Covering covering;
  const Result<std::optional<platform::WindowId>> active = wm.active_window();
  if (!active || !*active) return covering;
  covering.foreground = **active;
  // The default from here on, so each early return below means not covered.
  covering.answer = Covering::Answer::NotCovered;
  const Result<std::vector<platform::WindowId>> order = wm.stacking();  // bottom first
  if (!order) return covering;
  // The order is bottom first, so the search and the walk run backwards. Windows above the
  // foreground one are not looked at.
  const auto top = std::find(order->rbegin(), order->rend(), **active);
  if (top == order->rend()) return covering;
  std::size_t looked = 0;
  for (auto at = top; at != order->rend() && looked < kCoverWalk; ++at, ++looked) {
    const platform::WindowId window = *at;
    const Result<std::uint32_t> pid = wm.window_pid(window);
    // Own windows are passed over so that the band, or another window of this process in front,
    // does not hide what lies beneath. A window whose process is unknown is still examined.
    if (pid && *pid == own_pid) continue;
    const Result<platform::WindowStates> states = wm.window_states(window);
    if (!states || states->hidden) continue;
    const Result<std::vector<platform::WindowType>> types = wm.window_types(window);
    if (!types) continue;
    const auto has = [&types](platform::WindowType type) { return std::ranges::find(*types, type) != types->end(); };
    if (has(platform::WindowType::Utility) || has(platform::WindowType::Toolbar)) continue;
    const Result<platform::WmRect> rect = wm.window_rect(window);
    if (!rect) continue;
    const std::int64_t left = rect->x, top_edge = rect->y;
    const std::int64_t right = left + rect->width, bottom = top_edge + rect->height;
    const std::int64_t s_left = screen.x, s_top = screen.y;
    const std::int64_t s_right = s_left + screen.width, s_bottom = s_top + screen.height;
    // Strict comparisons: a window ending at x 1920 does not overlap a screen starting there, so
    // the walk goes on below it.
    if (!(left < s_right && right > s_left && top_edge < s_bottom && bottom > s_top)) continue;
    if (has(platform::WindowType::Desktop)) return covering;
    // The first overlapping window ends the walk either way. On a 1920 × 1080 screen at the
    // origin, {0, 0, 1920, 1040} fails because 1040 < 1080 and gives NotCovered, even with a
    // covering window below.
    if (left <= s_left && top_edge <= s_top && right >= s_right && bottom >= s_bottom) {
      covering.answer = Covering::Answer::Covered;
    }
    return covering;
  }
  return covering;
}

void band_watch_start(App& app) {
  Band& band = band_of(app);
  // Reset even when a watcher already runs. A true left from the former window would make
  // band_pass_through see no change and leave the new one untold.
  band.through.store(false);
  if (band.watching.exchange(true)) return;
  auto thread = base::spawn_thread({.name = "tavro-band"}, [&app] { band_watcher_run(app); });
  if (!thread) fatal("failed to spawn thread");
  // The hold keeps the thread; its lambda refers to `app`, which must outlive it.
  std::lock_guard lock(band.watchers.threads_mutex);
  band.watchers.threads.push_back(std::move(*thread));
}

void band_settings_applied(App& app, bool viewing) {
  shortcuts_register(app);
  // Locked before the stir, so the band does not come back unlocked when watching starts again.
  if (!viewing) app.records().band.unlocked.store(false);
  band_stir(app);
}

settings::SettingsFollower band_settings_follower(App& app) {
  // Other settings changes are filtered out by `when`. `app` is captured by reference and must
  // outlive the follower.
  return {.name = "band",
          .when = [](const settings::SettingsChange& change) { return change.profile_changed(); },
          .follow =
              [&app](const settings::SettingsChange& change) {
                band_settings_applied(app, change.settings.profile == "viewing");
              }};
}

}  // namespace tavro::app::core
