#include "camera/testing/pictures.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <system_error>
#include <vector>

namespace tavro::camera::testing {

bool png_save(const BgraImage& image, const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  if (error || image.bytes.size() < std::size_t{image.width} * image.height * 4) return false;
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
  if (match && FcPatternGetString(match, FC_FILE, 0, &name) == FcResultMatch) file = reinterpret_cast<char*>(name);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return file;
}

}  // namespace tavro::camera::testing
