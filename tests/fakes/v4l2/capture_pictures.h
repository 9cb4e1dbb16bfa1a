// Pictures for the stand-in's capture nodes: four coloured quadrants (red, green / blue, white from the top
// left), as YUYV bytes and as a JPEG made by libjpeg-turbo's cjpeg, so that a test can tell a picture that
// arrives upright, unmirrored and in its colours.
//
//   kernel.add_capture(0, {.modes = {{V4L2_PIX_FMT_YUYV, 64, 48}}, .picture = yuyv_quadrants(64, 48)});
//   auto jpeg = jpeg_quadrants(64, 48, folder);   // fails when cjpeg is missing or fails
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "base/error.h"

namespace tavro::fakes {

struct Rgb {
  std::uint8_t r, g, b;
};

// kQuadrants: top left, top right, bottom left, bottom right.
inline constexpr std::array<Rgb, 4> kQuadrants = {Rgb{255, 0, 0}, Rgb{0, 255, 0}, Rgb{0, 0, 255}, Rgb{255, 255, 255}};

// quadrant_at: the colour the picture has at (x, y).
Rgb quadrant_at(std::uint32_t width, std::uint32_t height, std::uint32_t x, std::uint32_t y);

// yuyv_quadrants: the picture in YUYV (BT.601, studio range); width must be even.
std::vector<std::uint8_t> yuyv_quadrants(std::uint32_t width, std::uint32_t height);

// jpeg_quadrants: the picture as a baseline JPEG, made with cjpeg in `folder`.
[[nodiscard]] Result<std::vector<std::uint8_t>> jpeg_quadrants(std::uint32_t width, std::uint32_t height,
                                                               const std::filesystem::path& folder);

}  // namespace tavro::fakes
