/*
 * Converts camera frames to BGRA pictures, writes such pictures as PNG files through Cairo, and
 * asks fontconfig for a font file. The output of nv12_to_bgra can go straight into png_save.
 * Failures come back as false or an empty path.
 */
#include "camera/testing/pictures.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <system_error>
#include <vector>

#include "camera/frame_layout.h"

namespace tavro::camera::testing {

BgraImage nv12_to_bgra(const std::vector<std::uint8_t>& frame) {
  BgraImage image{WIDTH, HEIGHT, std::vector<std::uint8_t>(CANVAS_SIZE)};
  const auto clamp = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); };
  for (std::uint32_t y = 0; y < HEIGHT; ++y) {
    for (std::uint32_t x = 0; x < WIDTH; ++x) {
      // The coefficients are scaled by 256, and the 128 added below rounds before the shift. With
      // neutral chroma, luma 16 gives 0 and luma 235 gives (298 * 219 + 128) >> 8 = 255.
      const int c = 298 * (frame[y * WIDTH + x] - 16);
      // One chroma pair serves a 2 x 2 block: pixels (2, 0) and (3, 1) both read the pair at
      // CHROMA_OFFSET + 2.
      const std::size_t uv = CHROMA_OFFSET + (y / 2) * WIDTH + (x / 2) * 2;
      const int d = frame[uv] - 128;
      const int e = frame[uv + 1] - 128;
      std::uint8_t* out = &image.bytes[(std::size_t{y} * WIDTH + x) * 4];
      out[0] = clamp((c + 516 * d + 128) >> 8);
      out[1] = clamp((c - 100 * d - 208 * e + 128) >> 8);
      out[2] = clamp((c + 409 * e + 128) >> 8);
      out[3] = 255;
    }
  }
  return image;
}

bool png_save(const BgraImage& image, const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  if (error || image.bytes.size() < std::size_t{image.width} * image.height * 4) return false;
  // Cairo wants a mutable pointer and does not copy the pixels, so this copy must outlive the
  // surface.
  std::vector<std::uint8_t> bytes = image.bytes;
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(bytes.data(), CAIRO_FORMAT_ARGB32, static_cast<int>(image.width),
                                          static_cast<int>(image.height), static_cast<int>(image.width * 4));
  const bool saved = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return saved;
}

std::filesystem::path system_sans_font_file() {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::filesystem::path file;
  FcChar8* name = nullptr;
  // The string belongs to `match`, so it is copied into the path before the pattern is destroyed.
  if (match && FcPatternGetString(match, FC_FILE, 0, &name) == FcResultMatch) file = reinterpret_cast<char*>(name);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return file;
}

}  // namespace tavro::camera::testing
