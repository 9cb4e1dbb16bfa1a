#include "core/caption_window/caption_dock.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>

#include "core/app.h"
#include "core/caption_window/app_bar.h"
#include "core/caption_window/band.h"
#include "core/caption_window/caption_geometry.h"
#include "core/caption_window/caption_label.h"
#include "core/caption_window/notes_window.h"
#include "core/main_window.h"
#include "core/records/process_flags.h"

namespace tavro::app::core {
namespace {

// dock_screen: the monitor named `pending`, else the window's current one, else the primary one.
std::optional<Screen> dock_screen(App& app, const ScreenList& list, const std::optional<std::string>& pending) {
  if (pending) {
    if (const Screen* named = screen_named(list.screens, *pending)) return *named;
  }
  if (auto current = app.windows().screen_of(kCaptions)) return *current;
  if (list.primary && *list.primary) {
    if (const Screen* primary = screen_named(list.screens, **list.primary)) return *primary;
  }
  if (list.primary && !list.screens.empty()) return list.screens.front();  // a primary monitor without a name
  return std::nullopt;
}

void place(App& app, const WmRect& rect) {
  (void)app.windows().set_resizable(kCaptions, true);
  (void)app.windows().set_size(kCaptions, static_cast<std::uint32_t>(std::max(0, rect.width)),
                               static_cast<std::uint32_t>(std::max(0, rect.height)));
  (void)app.windows().set_position(kCaptions, rect.x, rect.y);
}

void dock_bar(App& app, const settings::Settings& settings, CaptionForm form, bool app_bar_allowed,
              std::string_view live, const Screen& screen) {
  const Bar bar = *caption_bar(settings, live);
  const std::int32_t height = strip_height(settings.top_height, screen.scale);
  if (form == CaptionForm::Strip && screen.name) app.records().moves.dock_monitor_last.replace(*screen.name);
  std::optional<WmRect> rect;
  if (app_bar_allowed && caption_docked(settings, live)) {
    rect = app_bar_register(app, kCaptions, bar == Bar::Bottom, height, screen_rect(screen));
    if (!rect) rect = bar_edge_rect(bar, height, screen.work);
  } else {
    app_bar_remove();
    rect = bar_edge_rect(bar, height, screen.work);
  }
  place(app, *rect);
  position_fix(app, kCaptions, rect->x, rect->y);
  (void)app.windows().run_script(kCaptions, caption_class_scripts(form, settings)[1]);
  if (form == CaptionForm::Band) {
    notes_window_hide(app);
  } else {
    notes_window_follow(app);
  }
}

void dock_floating(App& app, const settings::Settings& settings, const ScreenList& list) {
  std::optional<std::string> monitor = app.records().moves.dock_monitor_last.take();
  if (undock_mark_take(app)) return;
  // The window's own monitor when it was not docked just before: what the placement saver kept there (a size the
  // user chose, a place) comes back with the next meeting's window.
  if (!monitor) {
    if (auto current = app.windows().screen_of(kCaptions); current && current->name) monitor = *current->name;
  }
  if (auto saved = caption_window_saved(settings, monitor, list.screens);
      saved && floating_visible(*saved, list.screens)) {
    (void)app.windows().set_size(kCaptions, saved->width, saved->height);
    (void)app.windows().set_position(kCaptions, saved->x, saved->y);
    return;
  }
  if (const assets::WindowDecl* decl = assets::find_window_decl(app.window_table(), kCaptions)) {
    (void)app.windows().set_logical_size(kCaptions, decl->size);
  }
  std::optional<Screen> screen;
  if (auto current = app.windows().screen_of(kCaptions)) {
    screen = *current;
  } else if (list.primary && *list.primary) {
    if (const Screen* primary = screen_named(list.screens, **list.primary)) screen = *primary;
  }
  if (!screen) return;
  auto placement = app.windows().placement(kCaptions);
  if (!placement) return;
  const WmRect corner =
      centred_in(static_cast<std::int32_t>(std::min<std::uint32_t>(placement->outer.width, INT32_MAX)),
                 static_cast<std::int32_t>(std::min<std::uint32_t>(placement->outer.height, INT32_MAX)), screen->work);
  (void)app.windows().set_position(kCaptions, corner.x, corner.y);
}

}  // namespace

void caption_dock(App& app, const settings::Settings& settings, bool app_bar_allowed) {
  const auto pending = app.records().moves.dock_monitor_pending.take();
  const std::string live = main_window(settings, one_on_one());
  const CaptionForm form = caption_form(settings, live);
  const ScreenList list = app.windows().screens();
  std::optional<Screen> screen = dock_screen(app, list, pending);
  if (form == CaptionForm::Band) {
    if (std::optional<Screen> band = band_monitor(app, settings)) screen = band;
    if (screen) screen->work = band_area(app, *screen);
  }

  const assets::WindowDecl* decl = assets::find_window_decl(app.window_table(), kCaptions);
  const SizeLimits limits = caption_size_limits(form, decl != nullptr ? decl->min_size : std::nullopt);
  (void)app.windows().set_size_limits(kCaptions, limits.min, limits.max);
  const auto scripts = caption_class_scripts(form, settings);
  (void)app.windows().run_script(kCaptions, scripts[0]);

  switch (form) {
    case CaptionForm::Mini: {
      app_bar_remove();
      notes_window_hide(app);
      (void)app.windows().run_script(kCaptions, scripts[1]);
      if (!screen) break;
      std::optional<settings::Geometry> saved;
      if (screen->name) {
        if (auto found = settings.mini_windows.find(*screen->name); found != settings.mini_windows.end()) {
          saved = found->second;
        }
      }
      place(app, mini_rect(saved, *screen));
      break;
    }
    case CaptionForm::Band:
    case CaptionForm::Strip:
      if (screen) dock_bar(app, settings, form, app_bar_allowed, live, *screen);
      break;
    case CaptionForm::Floating:
      app_bar_remove();
      notes_window_hide(app);
      (void)app.windows().run_script(kCaptions, scripts[1]);
      dock_floating(app, settings, list);
      break;
  }
  frame_redraw(app, kCaptions);
}

void caption_dock_in_force(App& app, bool app_bar_allowed) {
  if (!app.state_registered()) return caption_dock(app, settings::settings_default(), app_bar_allowed);
  settings::Settings used = app.state().settings_in_force();
  // A change's own dock runs after its settings are in force, so a dock that saw them unchanged came last or
  // runs beside a dock of the same settings. Changes come at a person's pace: a few passes always settle.
  for (int pass = 0; pass < 4; ++pass) {
    caption_dock(app, used, app_bar_allowed);
    settings::Settings now = app.state().settings_in_force();
    if (now == used) return;
    used = std::move(now);
  }
}

void caption_redock(App& app, const settings::Settings& settings) {
  const std::string live = main_window(settings, one_on_one());
  if (live == "room") return;
  const bool bar =
      settings.profile == "viewing" || settings.caption_position == "top" || settings.caption_position == "bottom";
  caption_dock(app, settings, bar);
}

void dock_monitor_set(App& app, std::string name) { app.records().moves.dock_monitor_pending.replace(std::move(name)); }

std::optional<std::string> dock_monitor_last_take(App& app) { return app.records().moves.dock_monitor_last.take(); }

void undock_mark_set(App& app) { app.records().moves.undock_mark.store(true); }

bool undock_mark_take(App& app) { return app.records().moves.undock_mark.exchange(false); }

void position_fix(App& app, std::string_view label, std::int32_t x, std::int32_t y) {
  auto placement = app.windows().placement(label);
  if (!placement) return;
  const std::int64_t dx = std::int64_t{placement->outer.x} - placement->inner.x;
  const std::int64_t dy = std::int64_t{placement->outer.y} - placement->inner.y;
  if (dx == 0 && dy == 0) return;
  const auto sat = [](std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
  };
  (void)app.windows().set_position(label, sat(x + dx), sat(y + dy));
}

void frame_redraw(App& app, std::string_view label) { (void)app.windows().redraw(label); }

settings::SettingsFollower captions_relayout_settings_follower(App& app) {
  return {.name = "captions_relayout",
          .when = [](const settings::SettingsChange& change) { return change.profile_changed(); },
          .follow =
              [&app](const settings::SettingsChange& change) {
                if (app.windows().exists("captions")) caption_redock(app, change.settings);
              }};
}

settings::SettingsFollower captions_place_settings_follower(App& app) {
  return {.name = "captions_place",
          .when = [](const settings::SettingsChange& change) { return change.sets_off(settings::Effect::WindowPlace); },
          .follow =
              [&app](const settings::SettingsChange& change) {
                if (app.windows().exists("captions")) caption_dock(app, change.settings, true);
              }};
}

}  // namespace tavro::app::core
