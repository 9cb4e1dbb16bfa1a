/*
 * Watches a drag of the floating caption window and docks it at a screen edge on release.
 * snap_follow_start claims the `snap_following` flag and starts a thread on snap_drag; that runs
 * snap_follow, which polls with read_pass, lets snap_pass decide, and carries the decision out
 * through board_show and snap_board_hide. A returned target goes to snap_dock, and no target leads
 * to a save of the floating placement. The flag keeps two follows from running at once, and the
 * waits on `changes` end the work when the program closes.
 */
#include "core/caption_window/snap.h"

#include <atomic>
#include <cmath>

#include <nlohmann/json.hpp>

#include "assets/ui_packs.h"
#include "core/app.h"
#include "core/caption_window/caption_dock.h"
#include "core/caption_window/caption_label.h"
#include "core/caption_window/caption_placement.h"
#include "core/caption_window/caption_sample.h"
#include "core/caption_window/snap_board.h"
#include "core/main_window.h"
#include "core/program_settings/program_changes.h"
#include "core/records/closing_threads.h"
#include "core/records/process_flags.h"
#include "core/state/app_state.h"
#include "core/windows/windows.h"

namespace tavro::app::core {
namespace {

bool primary_down(App& app) {
  auto pointer = app.windows().pointer();
  return pointer && pointer->primary_down;
}

// None also when the scale is zero, negative or NaN; an inner width of 930 at scale 1.5 gives 620.
std::optional<SizeF> logical_size(App& app) {
  auto place = app.windows().placement(kCaptions);
  auto screen = app.windows().screen_of(kCaptions);
  if (!place || !screen || !(screen->scale > 0)) return std::nullopt;
  return SizeF{place->inner.width / screen->scale, place->inner.height / screen->scale};
}

SnapReading read_pass(App& app) {
  SnapReading reading;
  auto pointer = app.windows().pointer();
  reading.button_down = pointer && pointer->primary_down;
  // With the button up, or the pointer unreadable, snap_pass ends the follow without looking at
  // the rest.
  if (!reading.button_down) return reading;
  reading.size = logical_size(app);
  if (pointer) {
    reading.pointer = PointF{pointer->x, pointer->y};
    const ScreenList list = app.windows().screens();
    if (const Screen* at = screen_at(list.screens, static_cast<std::int32_t>(std::lround(pointer->x)),
                                     static_cast<std::int32_t>(std::lround(pointer->y)))) {
      reading.monitor = *at;
    }
  }
  if (auto place = app.windows().placement(kCaptions)) reading.outer = place->outer;
  return reading;
}

std::string board_line(App& app, Bar edge) {
  const settings::Settings in_force = app.state().settings_in_force();
  const assets::PackPair packs = assets::ui_packs([&app](std::string_view path) { return app.asset(path); },
                                                  in_force.ui_language, assets::system_ui_languages(app.env()));
  return assets::pack_text(packs.chosen, packs.english,
                           edge == Bar::Top ? "captions.snap.top" : "captions.snap.bottom");
}

void board_show(App& app, const SnapTarget& target) {
  // Without a board nothing is outlined, but the follow keeps its target and can still dock.
  if (!snap_board_get(app)) return;
  // A negative side is raised to 0 because the unsigned cast would turn -1 into 4294967295.
  Windows& windows = app.windows();
  (void)windows.set_size(kSnapBoard, static_cast<std::uint32_t>(std::max(0, target.strip.width)),
                         static_cast<std::uint32_t>(std::max(0, target.strip.height)));
  (void)windows.set_position(kSnapBoard, target.strip.x, target.strip.y);
  nlohmann::json payload = {{"edge", target.edge == Bar::Top ? "top" : "bottom"},
                            {"text", board_line(app, target.edge)}};
  // Kept before the script runs; the script itself does nothing while the page has no snapShow.
  snap_board_last(app, payload);
  (void)windows.run_script(kSnapBoard, "window.snapShow && window.snapShow(" + payload.dump() + ")");
  (void)windows.show(kSnapBoard);
}

}  // namespace

bool caption_snappable(const settings::Settings& settings, bool one_on_one) {
  const std::string live = main_window(settings, one_on_one);
  return settings.caption_snap && settings.profile != "viewing" && live == "captions" &&
         !mini_applies(settings, live) && settings.caption_position != "top" && settings.caption_position != "bottom";
}

bool snap_following(App& app) { return app.records().moves.snap_following.load(); }

void snap_follow_start(App& app) {
  snap_follow_start(app, [&app](std::function<void()> body) {
    return app.records().changes.start({.name = "tavro-snap"}, std::move(body)).has_value();
  });
}

void snap_follow_start(App& app, const SnapThreadStart& start) {
  std::atomic<bool>& following = app.records().moves.snap_following;
  if (!app.state_registered() || following.load() || !primary_down(app)) return;
  if (!caption_snappable(app.state().settings_in_force(), one_on_one())) return;
  if (caption_sample_current(app)) return;
  // Several callers can pass the load above; the exchange lets just one of them go on.
  if (following.exchange(true)) return;
  // A thread that did not start would otherwise leave the flag set and block later follows.
  if (!start([&app] { snap_drag(app); })) following.store(false);
}

void snap_drag(App& app) {
  (void)snap_board_get(app);
  const std::optional<SnapTarget> target = snap_follow(app);
  snap_board_hide(app);
  // Cleared before the pause, so a new drag is not turned away while this thread waits to dock.
  app.records().moves.snap_following.store(false);
  ClosingThreads& changes = app.records().changes;
  if (!target) {
    // A missing target can also mean the program is closing, and then nothing is saved.
    if (!changes.closed()) caption_placement_save(app);
    return;
  }
  if (changes.rest(app.clock(), kSnapDockPause)) return;  // the program goes before the dock
  snap_dock(app, target->edge, target->monitor);
}

std::optional<SnapTarget> snap_follow(App& app) {
  if (!app.windows().exists(kCaptions)) return std::nullopt;
  SnapFollow follow{.start_size = logical_size(app)};
  for (;;) {
    const SnapReading reading = read_pass(app);
    // Read on every pass, so a changed strip height counts during the drag.
    const double top_height = app.state().settings_in_force().top_height;
    const SnapStep step = snap_pass(follow, reading, top_height, app.clock().now());
    if (step.end) return step.end->target;
    if (step.hide) snap_board_hide(app);
    if (step.show) board_show(app, *step.show);
    if (app.records().changes.rest(app.clock(), kSnapPoll)) return std::nullopt;  // the program goes mid-drag
  }
}

void snap_dock(App& app, Bar edge, const std::string& monitor) {
  // Checked again because the settings can change during the drag and the pause.
  if (!caption_snappable(app.state().settings_in_force(), one_on_one())) return;
  // The monitor is set first, so it is in place when the new position takes effect.
  dock_monitor_set(app, monitor);
  settings_patch_on_ui(app, nlohmann::json{{"caption_position", edge == Bar::Top ? "top" : "bottom"}}, "snap dock");
}

}  // namespace tavro::app::core
