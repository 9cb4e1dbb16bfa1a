#include "core/caption_window/caption_undock.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "core/app.h"
#include "core/caption_window/app_bar.h"
#include "core/caption_window/caption_dock.h"
#include "core/caption_window/caption_geometry.h"
#include "core/caption_window/caption_label.h"
#include "core/main_window.h"
#include "core/program_settings/program_changes.h"
#include "core/state/app_state.h"

namespace tavro::app::core {
namespace {

std::int64_t rounded_to_int64(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<std::int64_t>(std::clamp(std::round(v), -9.0e15, 9.0e15));
}

std::uint32_t size_of(double v) {
  const double r = std::isfinite(v) ? std::round(v) : 0.0;
  return static_cast<std::uint32_t>(std::clamp(r, 0.0, 4294967295.0));
}

// The pointer and the monitor under it; else the pointer read again and the caption window's monitor.
std::optional<std::pair<Pointer, Screen>> pointer_monitor(App& app) {
  Windows& windows = app.windows();
  if (auto at = windows.pointer()) {
    const ScreenList list = windows.screens();
    if (const Screen* found = screen_at(list.screens, sat32(rounded_to_int64(at->x)), sat32(rounded_to_int64(at->y)))) {
      return std::pair{*at, *found};
    }
  }
  auto at = windows.pointer();
  if (!at) return std::nullopt;
  auto own = windows.screen_of(kCaptions);
  if (!own) return std::nullopt;
  return std::pair{*at, *own};
}

// The caption window's size in the window table.
assets::LogicalSize floating_default(App& app) {
  for (const assets::WindowDecl& decl : app.window_table()) {
    if (decl.label == kCaptions) return decl.size;
  }
  return kFloatingDefault;
}

}  // namespace

WindowRect undock_rect(PointF at, double across, double down, double scale, std::uint32_t width, std::uint32_t height,
                       std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
  const std::int64_t w = x1 < x0 ? 0 : std::min<std::int64_t>(width, x1 - x0);
  const std::int64_t h = y1 < y0 ? 0 : std::min<std::int64_t>(height, y1 - y0);
  const double share = std::isfinite(across) ? std::clamp(across, 0.0, 1.0) : 0.0;
  std::int64_t x = rounded_to_int64(at.x) - rounded_to_int64(static_cast<double>(w) * share);
  x = x < x0 ? x0 : std::min(x, std::max(x0, x1 - w));
  const std::int64_t dy = rounded_to_int64(down * scale);
  std::int64_t y =
      dy >= 0 ? rounded_to_int64(at.y) - std::min(dy, std::max<std::int64_t>(h - 1, 0)) : rounded_to_int64(at.y);
  y = y < y0 ? y0 : std::min(y, std::max(y0, y1 - h));
  return WindowRect{sat32(x), sat32(y), static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
}

nlohmann::json caption_undock(App& app, double across, double down) {
  const settings::Settings s = app.state().settings_in_force();
  const std::string live = main_window(app);
  if (s.profile == "viewing" || mini_applies(s, live) ||
      (s.caption_position != "top" && s.caption_position != "bottom")) {
    return nullptr;
  }
  Windows& windows = app.windows();
  if (!windows.exists(kCaptions)) return nullptr;

  if (const auto found = pointer_monitor(app)) {
    const auto& [at, monitor] = *found;
    const std::optional<WmRect> bar = app_bar_rect();
    app_bar_remove();
    const WmRect& work = monitor.work;
    std::int64_t y0 = work.y;
    std::int64_t y1 = std::int64_t{work.y} + work.height;
    if (bar) {
      y0 = std::min<std::int64_t>(y0, bar->y);
      y1 = std::max<std::int64_t>(y1, std::int64_t{bar->y} + bar->height);
    }
    const ScreenList list = windows.screens();
    const auto saved = caption_window_saved(s, monitor.name, list.screens);
    const assets::LogicalSize fallback = floating_default(app);
    const std::uint32_t width = saved ? saved->width : size_of(fallback.width * monitor.scale);
    const std::uint32_t height = saved ? saved->height : size_of(fallback.height * monitor.scale);
    const WindowRect place = undock_rect(PointF{at.x, at.y}, across, down, monitor.scale, width, height, work.x, y0,
                                         std::int64_t{work.x} + work.width, y1);
    (void)windows.set_size(kCaptions, place.width, place.height);
    (void)windows.set_position(kCaptions, place.x, place.y);
  }

  nlohmann::json answer = nullptr;
  if (auto moved = windows.start_system_move(kCaptions); !moved) answer = moved.error().message;
  undock_mark_set(app);
  if (auto saved = settings_patch_unless_held(app, {{"caption_position", "floating"}}); !saved) {
    answer = saved.error().message;
  }
  return answer;
}

}  // namespace tavro::app::core
