#include "core/caption_window/menu_room.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "core/app.h"
#include "core/caption_window/caption_dock.h"
#include "core/caption_window/caption_geometry.h"
#include "core/caption_window/caption_label.h"
#include "core/main_window.h"
#include "core/program_settings/theme.h"
#include "core/state/app_state.h"
#include "core/windows/windows.h"

namespace tavro::app::core {
namespace {

using Layout = MenuRoomPlace::Layout;

std::uint32_t growth_of(double height, double scale) {
  const double logical = std::isfinite(height) ? std::clamp(height, 0.0, kMenuRoomMost) : 0.0;
  const double physical = std::round(logical * scale);
  if (!std::isfinite(physical) || physical <= 0) return 0;
  return static_cast<std::uint32_t>(std::min(physical, 4294967295.0));
}

std::string open_room(App& app, const settings::Settings& s, double height, bool modal) {
  CaptionMoves& moves = app.records().moves;
  if (moves.menu_grown.load() || s.profile == "viewing" || main_window(app) == "room") return "";
  if (mini_applies(s, main_window(app)) && !modal) return "";
  const Layout layout = s.caption_position == "top"      ? Layout::Top
                        : s.caption_position == "bottom" ? Layout::Bottom
                                                         : Layout::Floating;
  Windows& windows = app.windows();
  const auto place = windows.placement(kCaptions);
  const auto screen = windows.screen_of(kCaptions);
  if (!place || !screen) return "";
  const std::uint32_t growth = growth_of(height, screen->scale);
  if (growth == 0) return "";

  const WindowRect& outer = place->outer;
  const std::int64_t above = std::int64_t{outer.y} - screen->work.y;
  const std::int64_t below =
      std::int64_t{screen->work.y} + screen->work.height - (std::int64_t{outer.y} + outer.height);
  bool up = layout == Layout::Bottom;
  if (layout == Layout::Floating) up = below < growth && below < above;
  const std::string side = up ? "above" : "below";

  moves.menu_place.replace(MenuRoomPlace{outer.x, outer.y, place->inner.width, place->inner.height, layout});
  moves.menu_grown.store(true);

  (void)windows.run_script(kCaptions,
                           "document.documentElement.classList.add('menu-out', 'menu-" + side + "', 'solid')");
  const std::int32_t y = up ? sat32(std::int64_t{outer.y} - std::min<std::int64_t>(growth, 2147483647)) : outer.y;
  const auto tall = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(std::uint64_t{place->inner.height} + growth, std::numeric_limits<std::uint32_t>::max()));
  (void)windows.set_size(kCaptions, place->inner.width, tall);
  (void)windows.set_position(kCaptions, outer.x, y);
  return side;
}

void close_room(App& app, const settings::Settings& s) {
  CaptionMoves& moves = app.records().moves;
  if (!moves.menu_grown.exchange(false)) return;
  const std::optional<MenuRoomPlace> place = moves.menu_place.take();
  if (s.profile == "viewing" || s.caption_position == "top" || s.caption_position == "bottom") {
    caption_dock(app, s, true);
  } else {
    if (mini_applies(s, main_window(app))) {
      caption_dock(app, s, true);
    } else if (place && place->layout == Layout::Floating) {
      (void)app.windows().set_size(kCaptions, place->width, place->height);
      (void)app.windows().set_position(kCaptions, place->x, place->y);
    }
  }
  window_look_apply(app, kCaptions, s);
}

}  // namespace

std::string menu_room_apply(App& app, bool open, double height, bool modal) {
  if (!app.windows().exists(kCaptions)) return "";
  const settings::Settings s = app.state().settings_in_force();
  if (open) return open_room(app, s, height, modal);
  close_room(app, s);
  return "";
}

bool menu_room_grown(App& app) { return app.records().moves.menu_grown.load(); }

}  // namespace tavro::app::core
