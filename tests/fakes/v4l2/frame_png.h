// A camera frame as a picture a person can open: one 1280 x 720 NV12 frame (the layout of
// "camera/frame_layout.h") turned back into RGB (BT.601, studio range) and written as a PNG, through zlib only.
//
//   auto written = frame_png_write(frame, folder / "frame.png");   // replaced atomically
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/error.h"

namespace tavro::fakes {

// frame_png: the PNG file's bytes of `frame` (`width` x `height` NV12; width and height even); empty when the
// frame has another size.
std::string frame_png(const std::vector<std::uint8_t>& frame, std::uint32_t width, std::uint32_t height);

// frame_png_write: the 1280 x 720 frame as a PNG at `path`, written to a temporary name beside it and renamed.
[[nodiscard]] Result<void> frame_png_write(const std::vector<std::uint8_t>& frame, const std::filesystem::path& path);

}  // namespace tavro::fakes
