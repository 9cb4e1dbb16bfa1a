// An application's icon as pixels, for the list of applications that play sound: the PNG file the desktop's
// application catalog has for an executable, decoded, and those pixels as the PNG the list shows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/app_catalog.h"

namespace tavro::app::ui {

// IconPixels: width × height × 4 bytes of red, green, blue and alpha (not premultiplied), rows from the top.
struct IconPixels {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

// kIconSideMost: the widest and tallest icon taken.
inline constexpr std::uint32_t kIconSideMost = 256;

// icon_pixels: the pixels of PNG file bytes; none when they do not decode or a side is not 1..kIconSideMost.
std::optional<IconPixels> icon_pixels(const std::vector<std::uint8_t>& png);

// exe_icon_pixels: the pixels of the catalog's icon for the executable at `exe`; none without one.
std::optional<IconPixels> exe_icon_pixels(platform::AppCatalog& catalog, const std::filesystem::path& exe);

// exe_icon_png: exe_icon_pixels encoded again as a PNG file, the icon the application list shows (the App's
// app_icon_png): a catalog file that does not decode, or is too large, never reaches a page. None without
// pixels.
std::optional<std::vector<std::uint8_t>> exe_icon_png(platform::AppCatalog& catalog, const std::filesystem::path& exe);

}  // namespace tavro::app::ui
