// Pictures of known text for the screen tests, drawn with Cairo: black lines in a large sans font on white.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "screen/capture.h"

namespace tavro::screen::testing {

// draw_lines: `lines` one under another from (x, y), `size` pixels high, on the Cairo context.
inline void draw_lines(cairo_t* cr, const std::vector<std::string>& lines, double x, double y, double size) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  for (const std::string& line : lines) {
    y += size * 1.6;
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, line.c_str());
  }
}

// text_picture: a white width × height picture with `lines` on it, as RGBA.
inline ScreenPicture text_picture(std::uint32_t width, std::uint32_t height, const std::vector<std::string>& lines,
                                  double size = 48) {
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(width), static_cast<int>(height));
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  draw_lines(cr, lines, 40, 20, size);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  ScreenPicture picture{.width = width, .height = height};
  picture.rgba.resize(std::size_t{width} * height * 4);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (std::uint32_t y = 0; y < height; ++y) {
    const auto* in = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    std::uint8_t* out = picture.rgba.data() + std::size_t{y} * width * 4;
    for (std::uint32_t x = 0; x < width; ++x, out += 4) {
      out[0] = static_cast<std::uint8_t>(in[x] >> 16);
      out[1] = static_cast<std::uint8_t>(in[x] >> 8);
      out[2] = static_cast<std::uint8_t>(in[x]);
      out[3] = 255;
    }
  }
  cairo_surface_destroy(surface);
  return picture;
}

}  // namespace tavro::screen::testing
