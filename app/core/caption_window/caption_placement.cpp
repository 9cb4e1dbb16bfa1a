#include "core/caption_window/caption_placement.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <optional>
#include <utility>

#include "core/app.h"
#include "core/caption_window/app_bar.h"
#include "core/caption_window/band.h"
#include "core/caption_window/caption_dock.h"
#include "core/caption_window/caption_geometry.h"
#include "core/caption_window/caption_label.h"
#include "core/caption_window/caption_sample.h"
#include "core/caption_window/menu_room.h"
#include "core/caption_window/snap.h"
#include "core/fatal.h"
#include "core/main_window.h"
#include "core/program_settings/program_changes.h"
#include "core/records/closing_threads.h"

namespace tavro::app::core {
namespace {

constexpr auto kPoll = std::chrono::milliseconds(250);
constexpr auto kRest = std::chrono::milliseconds(500);

nlohmann::json geometry_json(const settings::Geometry& g) {
  return {{"x", g.x}, {"y", g.y}, {"width", g.width}, {"height", g.height}};
}

nlohmann::json geometry_map_json(const settings::GeometryMap& map) {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [name, g] : map) out[name] = geometry_json(g);
  return out;
}

// now_geometry: outer position, inner size.
settings::Geometry now_geometry(const WindowPlacement& p) {
  return {p.outer.x, p.outer.y, p.inner.width, p.inner.height};
}

WmRect as_rect(const settings::Geometry& g) {
  const auto side = [](std::uint32_t v) { return static_cast<std::int32_t>(std::min<std::uint32_t>(v, INT32_MAX)); };
  return {g.x, g.y, side(g.width), side(g.height)};
}

bool shown(App& app) {
  auto visible = app.windows().visible(kCaptions);
  return visible && *visible;
}

bool minimized(App& app) {
  auto is = app.windows().minimized(kCaptions);
  return is && *is;
}

bool viewing_monitor_present(App& app, const std::string& name) {
  if (name.empty()) return true;
  return screen_named(app.windows().screens().screens, name) != nullptr;
}

void mini_record(App& app, const settings::Settings& settings, nlohmann::json& patch) {
  auto placement = app.windows().placement(kCaptions);
  auto screen = app.windows().screen_of(kCaptions);
  if (!placement || !screen || !screen->name) return;
  const settings::Geometry g = now_geometry(*placement);
  settings::GeometryMap map = settings.mini_windows;
  if (auto found = map.find(*screen->name); found != map.end() && found->second == g) return;
  map[*screen->name] = g;
  patch["mini_windows"] = geometry_map_json(map);
}

void bar_record(App& app, const settings::Settings& settings, Bar bar, CaptionForm form, std::string_view live,
                nlohmann::json& patch) {
  auto placement = app.windows().placement(kCaptions);
  auto screen = app.windows().screen_of(kCaptions);
  if (!placement || !screen) return;
  const auto logical = top_height_saved(placement->inner.height, screen->scale);
  if (logical) patch["top_height"] = *logical;
  if (settings.profile == "viewing" && viewing_monitor_present(app, settings.viewing_monitor) && screen->name &&
      *screen->name != settings.viewing_monitor) {
    patch["viewing_monitor"] = *screen->name;
  }
  const WmRect now = as_rect(now_geometry(*placement));
  const auto registered = form == CaptionForm::Strip && caption_docked(settings, live) ? app_bar_rect() : std::nullopt;
  // The band docks on its own rectangle (the whole screen while a video fills it), a strip on the work area.
  const WmRect area = form == CaptionForm::Band ? band_area(app, *screen) : screen->work;
  WmRect expected = registered ? *registered : area;
  if (!registered) {
    expected.y = bar == Bar::Top ? area.y : static_cast<std::int32_t>(std::int64_t{area.y} + area.height - now.height);
  }
  if (!logical || bar_moved_away(now, expected, registered.has_value())) caption_dock_in_force(app, true);
}

}  // namespace

bool caption_move_stamp_set(App& app) {
  const base::SteadyTime now = app.clock().now();
  return app.records().tray.moved_at.with([now](std::optional<base::SteadyTime>& at) noexcept {
    const bool none = !at.has_value();
    at = now;
    return none;
  });
}

void caption_placement_saver_start(App& app) {
  caption_placement_saver_start(app, [&app](std::function<void()> body) {
    ClosingThreads& changes = app.records().changes;
    const auto saver = changes.start({.name = "tavro-placement"}, std::move(body));
    if (!saver && !changes.closed()) fatal("failed to spawn thread");
    return saver.has_value();
  });
}

void caption_placement_saver_start(App& app, const SaverThreadStart& start) {
  std::atomic<bool>& running = app.records().moves.saver_running;
  if (running.exchange(true)) return;
  if (!start([&app] { caption_placement_saver(app); })) running.store(false);
}

void caption_placement_saver(App& app) {
  std::atomic<bool>& running = app.records().moves.saver_running;
  const auto stamped = [&app] {
    return app.records().tray.moved_at.with(
        [](std::optional<base::SteadyTime>& at) noexcept { return at.has_value(); });
  };
  do {
    do {
      if (app.records().changes.rest(app.clock(), kPoll)) {
        running.store(false);  // the program goes: what has not rested yet stays unsaved
        return;
      }
    } while (!caption_placement_saver_poll(app));
    running.store(false);
  } while (stamped() && !running.exchange(true));
}

bool caption_placement_saver_poll(App& app) {
  const base::SteadyTime now = app.clock().now();
  const bool rested = app.records().tray.moved_at.with([now](std::optional<base::SteadyTime>& at) noexcept {
    if (!at || now - *at < kRest) return false;
    at.reset();
    return true;
  });
  if (!rested) return false;
  caption_placement_save(app);
  return true;
}

void caption_placement_save(App& app) {
  if (menu_room_grown(app) || caption_sample_current(app) || !app.windows().exists(kCaptions) || minimized(app) ||
      !shown(app))
    return;
  const settings::Settings settings =
      app.state_registered() ? app.state().settings_in_force() : settings::settings_default();
  const std::string live = main_window(app);
  const CaptionForm form = caption_form(settings, live);
  nlohmann::json patch = nlohmann::json::object();
  if (form == CaptionForm::Mini) {
    mini_record(app, settings, patch);
  } else if (const auto bar = caption_bar(settings, live)) {
    bar_record(app, settings, *bar, form, live, patch);
  } else if (!caption_floating_record(app, settings, patch)) {
    return;
  }
  if (!patch.empty() && app.state_registered()) settings_patch_on_ui(app, std::move(patch), "window placement");
}

bool caption_floating_record(App& app, const settings::Settings& settings, nlohmann::json& patch) {
  if (snap_following(app)) return false;
  auto placement = app.windows().placement(kCaptions);
  auto screen = app.windows().screen_of(kCaptions);
  if (!placement || !screen || !screen->name) return false;
  const settings::Geometry g = now_geometry(*placement);
  if (strip_shaped(g, *screen)) return false;
  settings::GeometryMap map = settings.caption_windows;
  map[*screen->name] = g;
  patch["caption_windows"] = geometry_map_json(map);
  return true;
}

}  // namespace tavro::app::core
