/*
 * Composes one camera picture and turns it into NV12, in integer arithmetic. image_fit_cover asks
 * cover_fit for the scale and the cut, builds a column table once, and copies the nearest source
 * pixel for each canvas pixel. A fit that draws overwrites the whole canvas, so image_blend_over
 * has to come after it. bgra_to_nv12 comes last and reads the canvas without changing it.
 */
#include "camera/compose.h"

#include <algorithm>

namespace tavro::camera {

Canvas::Canvas() : bytes_(CANVAS_SIZE) { fill(kCanvasBlue, kCanvasGreen, kCanvasRed); }

void Canvas::fill(std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
  for (std::size_t i = 0; i < CANVAS_SIZE; i += 4) {
    bytes_[i] = blue;
    bytes_[i + 1] = green;
    bytes_[i + 2] = red;
    bytes_[i + 3] = 255;
  }
}

// The aspect ratios are compared by cross-multiplying, without division: 2560 x 720 gives 720 *
// 1280 < 2560 * 720, so the height sets the scale 720 / 720 and x_off is (2560 * 720 - 1280 * 720)
// / 1440 = 640.
CoverFit cover_fit(std::uint32_t width, std::uint32_t height) {
  const std::uint64_t w = width;
  const std::uint64_t h = height;
  CoverFit fit;
  // A picture wider than the canvas is fitted by its height, any other by its width.
  if (h * WIDTH < w * HEIGHT) {
    fit.num = h;
    fit.den = HEIGHT;
  } else {
    fit.num = w;
    fit.den = WIDTH;
  }
  // The side that set the scale gives 0 here and the other a difference of at least 0, so the
  // unsigned subtractions do not wrap.
  fit.x_off = (w * fit.den - std::uint64_t{WIDTH} * fit.num) / (2 * fit.den);
  fit.y_off = (h * fit.den - std::uint64_t{HEIGHT} * fit.num) / (2 * fit.den);
  return fit;
}

std::vector<std::uint32_t> cover_column_table(const CoverFit& fit, std::uint32_t width) {
  std::vector<std::uint32_t> table(WIDTH);
  const std::uint64_t last = width == 0 ? 0 : width - 1;
  for (std::uint64_t x = 0; x < WIDTH; ++x) {
    // Adding num / 2 samples at x + 0.5: with 1920 / 1280, column 1 reads (1920 + 960) / 1280 = 2.
    const std::uint64_t sx = std::min(last, fit.x_off + (x * fit.num + fit.num / 2) / fit.den);
    table[x] = static_cast<std::uint32_t>(sx * 4);
  }
  return table;
}

void image_fit_cover(Canvas& canvas, const BgraImage& picture) {
  const std::uint64_t w = picture.width;
  const std::uint64_t h = picture.height;
  // A height of 0 has to leave here, since h - 1 below would wrap.
  if (w == 0 || h == 0 || picture.bytes.size() < w * h * 4) return;
  const CoverFit fit = cover_fit(picture.width, picture.height);
  const std::vector<std::uint32_t> columns = cover_column_table(fit, picture.width);
  const std::uint8_t* source = picture.bytes.data();
  std::uint8_t* out = canvas.bytes().data();
  for (std::uint64_t y = 0; y < HEIGHT; ++y) {
    const std::uint64_t sy = std::min(h - 1, (y * fit.num + fit.num / 2) / fit.den + fit.y_off);
    const std::uint8_t* row = source + sy * w * 4;
    std::uint8_t* to = out + y * WIDTH * 4;
    for (std::uint32_t x = 0; x < WIDTH; ++x, to += 4) {
      const std::uint8_t* from = row + columns[x];
      to[0] = from[0];
      to[1] = from[1];
      to[2] = from[2];
      to[3] = 255;
    }
  }
}

void image_blend_over(BgraSurface destination, const BgraImage& overlay, std::uint32_t x, std::uint32_t y) {
  const std::uint64_t ow = overlay.width;
  const std::uint64_t oh = overlay.height;
  if (overlay.bytes.size() < ow * oh * 4) return;
  const std::uint64_t dw = destination.width;
  // The comparison comes before the subtraction because the unsigned height - y would wrap for a y
  // below the picture.
  const std::uint64_t rows = std::min<std::uint64_t>(y >= destination.height ? 0 : destination.height - y, oh);
  const std::uint64_t cols = std::min<std::uint64_t>(x >= destination.width ? 0 : destination.width - x, ow);
  if (destination.bytes.size() < dw * destination.height * 4) return;
  for (std::uint64_t r = 0; r < rows; ++r) {
    const std::uint8_t* from = overlay.bytes.data() + r * ow * 4;
    std::uint8_t* to = destination.bytes.data() + ((y + r) * dw + x) * 4;
    for (std::uint64_t c = 0; c < cols; ++c, from += 4, to += 4) {
      const unsigned a = from[3];
      // Without this skip, colour bytes under alpha 0 would still be added to the destination.
      if (a == 0) continue;
      for (int k = 0; k < 3; ++k) {
        // The overlay colour is already multiplied by its alpha, so just the destination is
        // scaled; the 127 rounds to the nearest.
        const unsigned d = (to[k] * (255 - a) + 127) / 255 + from[k];
        to[k] = static_cast<std::uint8_t>(std::min(255u, d));
      }
    }
  }
}

namespace {

// Luma of one row: the sums stay below 56,228, so 16-bit lanes are exact.
void luma_row(const std::uint8_t* bgra, std::uint8_t* y_out) {
  for (std::uint32_t x = 0; x < WIDTH; ++x) {
    const auto b = static_cast<std::uint16_t>(bgra[x * 4]);
    const auto g = static_cast<std::uint16_t>(bgra[x * 4 + 1]);
    const auto r = static_cast<std::uint16_t>(bgra[x * 4 + 2]);
    const auto sum = static_cast<std::uint16_t>(66 * r + 129 * g + 25 * b + 128);
    y_out[x] = static_cast<std::uint8_t>((sum >> 8) + 16);
  }
}

// The chroma of two rows: the sums lie between -28,432 and 28,688; >> on a negative int rounds towards minus
// infinity, as the formula wants.
void chroma_rows(const std::uint8_t* top, const std::uint8_t* bottom, std::uint8_t* uv_out) {
  for (std::uint32_t c = 0; c < WIDTH / 2; ++c) {
    const std::uint8_t* a = top + c * 8;
    const std::uint8_t* b = bottom + c * 8;
    const int blue = (a[0] + a[4] + b[0] + b[4] + 2) >> 2;
    const int green = (a[1] + a[5] + b[1] + b[5] + 2) >> 2;
    const int red = (a[2] + a[6] + b[2] + b[6] + 2) >> 2;
    // Each formula's weights add up to 0, so greys give 128. Pure red gives (-9,562 >> 8) + 128 =
    // 90 for U.
    uv_out[c * 2] = static_cast<std::uint8_t>(((-38 * red - 74 * green + 112 * blue + 128) >> 8) + 128);
    uv_out[c * 2 + 1] = static_cast<std::uint8_t>(((112 * red - 94 * green - 18 * blue + 128) >> 8) + 128);
  }
}

}  // namespace

void bgra_to_nv12(const Canvas& canvas, Nv12Frame& out) {
  const std::uint8_t* in = canvas.bytes().data();
  constexpr std::size_t stride = std::size_t{WIDTH} * 4;
  for (std::size_t y = 0; y < HEIGHT; ++y) luma_row(in + y * stride, out.data() + LUMA_OFFSET + y * WIDTH);
  for (std::size_t r = 0; r < HEIGHT / 2; ++r) {
    // A chroma row holds 640 U, V pairs, so it is WIDTH bytes long like a luma row.
    chroma_rows(in + 2 * r * stride, in + (2 * r + 1) * stride, out.data() + CHROMA_OFFSET + r * WIDTH);
  }
}

}  // namespace tavro::camera
