// The rows of the monitors a window can be placed on, as the settings reply gives them to the pages.
//
//   json rows = screens_rows({{"DP-1", 2560, 1440}, {"HDMI-1", 1920, 1080}}, "DP-1");
//   // [{"height":1440,"name":"DP-1","number":1,"primary":true,"width":2560}, {..., "number":2, ...}]
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/window_manager.h"

namespace tavro::app::core {

// Screen: one monitor as the window system lists it, in physical pixels of the whole desktop: its size, its
// place, the work area the panels leave on it, and its scale factor (physical pixels per logical pixel).
struct Screen {
  std::optional<std::string> name;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  platform::WmRect work;
  double scale = 1.0;
};

// ScreenList: the monitors in the window system's order, and the primary one's name when a primary monitor is
// known (itself none for a monitor without a name).
struct ScreenList {
  std::vector<Screen> screens;
  std::optional<std::optional<std::string>> primary;
};

// screens_rows: one row per monitor, in the given order: {"name": text or null, "number": its place counting
// from 1, "width", "height", "primary": a primary monitor is known and has this monitor's name, two monitors
// without names counting as the same}; keys in ascending byte order.
nlohmann::json screens_rows(std::span<const Screen> screens, const std::optional<std::optional<std::string>>& primary);

// screens_list: the rows of the monitors the window system lists, in its order.
nlohmann::json screens_list(const ScreenList& list);

}  // namespace tavro::app::core
