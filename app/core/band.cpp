/*
 * Settles once per kBandCycle whether clicks pass through the caption window, and works out which
 * screen and rectangle the band docks on. The page's rectangles arrive through band_handle_command
 * and are parsed, filtered and stored in the Band record; the watcher thread copies them while the
 * band is active and locked, and compares them with the pointer. That thread and the callers share
 * the record's flags, so a toggle of `unlocked` reaches the window at the watcher's next pass.
 * `watching` admits one watcher at a time.
 */
#include "core/band.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/app.h"
#include "core/app_state.h"
#include "core/caption_geometry.h"
#include "core/emitter.h"
#include "core/fatal.h"
#include "core/managed_records.h"

namespace tavro::app {

namespace {

constexpr std::string_view kCaptions = "captions";

Band& band_of(App& app) { return app.records().band; }

void band_event(App& app, bool through, bool unlocked) {
  (void)app.emitter().emit_to(kCaptions, "band", {{"through", through}, {"unlocked", unlocked}});
}

std::optional<double> number_of(const nlohmann::json& value) {
  if (!value.is_number()) return std::nullopt;
  return value.get<double>();
}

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
  // Tests presence, not value: a coordinate of 0 passes, while one missing or non-numeric member
  // drops the whole rectangle.
  if (!x || !y || !width || !height) return std::nullopt;
  return BandRect{.x = *x, .y = *y, .width = *width, .height = *height};
}

// watcher_sleep: one cycle on the App's clock; false when the program goes first.
bool watcher_sleep(App& app, BandWatcherHold& hold) {
  std::unique_lock lock(hold.mutex);
  return !app.clock().wait_until(lock, hold.woken, app.clock().now() + kBandCycle, [&hold] { return hold.closing; });
}

// The two queries fail in opposite ways: an unknown visibility makes the band inactive, an unknown
// minimized state leaves it active.
bool band_active(App& app) {
  if (app.state().settings_in_force().profile != "viewing") return false;
  const Result<bool> visible = app.windows().visible(kCaptions);
  if (!visible || !*visible) return false;
  const Result<bool> minimized = app.windows().minimized(kCaptions);
  return !(minimized && *minimized);
}

void band_watcher_run(App& app) {
  Band& band = band_of(app);
  for (;;) {
    if (!watcher_sleep(app, band.watchers)) return;
    if (!app.windows().exists(kCaptions)) {
      // Cleared before the second look. A window opened between the first look and this store
      // found `watching` still true and got no thread of its own, so this one has to notice it and
      // carry on.
      band.watching.store(false);
      if (!app.windows().exists(kCaptions)) return;
      // The window came back meanwhile: go on, unless its own watcher started first.
      if (band.watching.exchange(true)) return;
      continue;
    }
    band_pass_through(app, band_active(app));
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

// Replaces the whole list, so an empty report leaves no tools. A NaN would fail the comparisons in
// band_pointer_over, and an infinite width would stretch a tool without end to the right.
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
  band_handle_set(band_of(call.app), band_rects_of(call.args.records("rects")));
  return nullptr;
}

void band_unlock_toggle(App& app) {
  if (app.state().settings_in_force().profile != "viewing") return;
  Band& band = band_of(app);
  const bool unlocked = !band.unlocked.load();
  band.unlocked.store(unlocked);
  // `through` goes out as it stands; if the toggle alters it, the watcher's next band_pass_through
  // changes the window and sends a second event.
  if (app.windows().exists(kCaptions)) band_event(app, band.through.load(), unlocked);
}

bool band_pointer_over(std::span<const BandRect> rects, PagePoint at) {
  for (const BandRect& rect : rects) {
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
  // When inactive or unlocked the outcome is already fixed, so neither the rectangles nor the
  // pointer are fetched.
  if (!unlocked && active) {
    const std::vector<BandRect> rects = band.handle.copy();
    const Result<PagePoint> pointer = app.windows().pointer_in(kCaptions);
    over = !pointer || band_pointer_over(rects, *pointer);
  }
  const bool through = active && !over;
  // exchange gives the former value, so the window call and the event happen on a change and not
  // at each cycle.
  if (band.through.exchange(through) == through) return;
  (void)app.windows().set_pass_through(kCaptions, through);
  band_event(app, through, unlocked);
}

namespace {

// Size is left out, so a screen whose resolution changed still counts as the same one.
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
  if (!viewing_monitor.empty()) {
    if (const Screen* named = screen_named(list.screens, viewing_monitor)) return *named;
    // With a name chosen but not found, the primary goes before the current screen; without a name
    // it is the other way round.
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
  // Sums in 64 bits and caps the far edge at INT32_MAX, so that x plus width still fits 32 bits.
  const auto limited = [](std::int64_t start, std::uint32_t length) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(start + length, kMost) - start);
  };
  return platform::WmRect{.x = screen.x,
                          .y = screen.y,
                          .width = limited(screen.x, screen.width),
                          .height = limited(screen.y, screen.height)};
}

void band_watch_start(App& app) {
  Band& band = band_of(app);
  // Comes before the check for a running watcher, so a window made again under the old thread also
  // starts from false.
  band.through.store(false);
  if (band.watching.exchange(true)) return;
  auto thread = base::spawn_thread({.name = "tavro-band"}, [&app] { band_watcher_run(app); });
  if (!thread) fatal("failed to spawn thread");
  std::lock_guard lock(band.watchers.threads_mutex);
  band.watchers.threads.push_back(std::move(*thread));
}

}  // namespace tavro::app
