// What the camera's tests need from Cairo and fontconfig, kept out of the test programs' own compile flags:
// saving an overlay as a PNG for a person to look at, and a font file of the system without the caption font's
// family.
//
//   EXPECT_TRUE(tavro::camera::testing::png_save(overlay, folder / "overlay-english.png"));
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "camera/compose.h"

namespace tavro::camera::testing {

// png_save: `image` (premultiplied BGRA) written as a PNG at `path`, its folder made; false when that fails.
bool png_save(const BgraImage& image, const std::filesystem::path& path);

// nv12_to_bgra: a camera frame (1280 x 720 NV12, as a reader takes it) as a picture to look at: BT.601 studio
// range back to full range, opaque.
BgraImage nv12_to_bgra(const std::vector<std::uint8_t>& frame);

// system_sans_font_file: the file of the system's "sans-serif"; empty when fontconfig finds none.
std::filesystem::path system_sans_font_file();

}  // namespace tavro::camera::testing
