/*
 * Paints one picture of four coloured quadrants in two encodings. quadrant_at is the sole source
 * of the layout, so both encodings show the same pixels. The YUYV bytes are computed here, with
 * studio-range luma and colour differences for each pair of pixels, while the JPEG goes through a
 * PPM file and the cjpeg program and is read back.
 */
#include "fakes/v4l2/capture_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace tavro::fakes {
namespace {

// The clamp comes before the cast, so a value outside 0 to 255 cannot wrap; lround picks the
// nearest byte, so 81.481 gives 81.
std::uint8_t clamp_byte(double value) { return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 255.0))); }

// Pure red gives luma 81, blue difference 90 and red difference 240 after rounding, so a red pair
// is the bytes 81 90 81 240.
double luma(const Rgb& c) { return 16 + (65.481 * c.r + 128.553 * c.g + 24.966 * c.b) / 255; }
double blue_difference(const Rgb& c) { return 128 + (-37.797 * c.r - 74.203 * c.g + 112.0 * c.b) / 255; }
double red_difference(const Rgb& c) { return 128 + (112.0 * c.r - 93.786 * c.g - 18.214 * c.b) / 255; }

}  // namespace

Rgb quadrant_at(std::uint32_t width, std::uint32_t height, std::uint32_t x, std::uint32_t y) {
  // Bottom adds 2 and right adds 1: in a 64x48 picture (32, 0) is index 1, green.
  return kQuadrants[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)];
}

std::vector<std::uint8_t> yuyv_quadrants(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(std::size_t{width} * 2 * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x + 1 < width; x += 2) {
      const Rgb left = quadrant_at(width, height, x, y);
      const Rgb right = quadrant_at(width, height, x + 1, y);
      bytes.push_back(clamp_byte(luma(left)));
      // The two pixels share one pair of colour differences, so a pair astride the middle gets the
      // mean of both colours.
      bytes.push_back(clamp_byte((blue_difference(left) + blue_difference(right)) / 2));
      bytes.push_back(clamp_byte(luma(right)));
      bytes.push_back(clamp_byte((red_difference(left) + red_difference(right)) / 2));
    }
  }
  return bytes;
}

Result<std::vector<std::uint8_t>> jpeg_quadrants(std::uint32_t width, std::uint32_t height,
                                                 const std::filesystem::path& folder) {
  const std::filesystem::path ppm = folder / "quadrants.ppm";
  const std::filesystem::path jpeg = folder / "quadrants.jpg";
  {
    // The block closes the stream, so the buffered end of the picture is on disk before cjpeg
    // opens the file.
    std::ofstream out(ppm, std::ios::binary);
    out << "P6\n" << width << ' ' << height << "\n255\n";
    for (std::uint32_t y = 0; y < height; ++y) {
      for (std::uint32_t x = 0; x < width; ++x) {
        const Rgb c = quadrant_at(width, height, x, y);
        out.put(static_cast<char>(c.r)).put(static_cast<char>(c.g)).put(static_cast<char>(c.b));
      }
    }
    if (!out) return fail(ErrorKind::Io, "could not write " + ppm.string());
  }
  const std::string command = "cjpeg -quality 95 -outfile '" + jpeg.string() + "' '" + ppm.string() + "'";
  if (std::system(command.c_str()) != 0) return fail(ErrorKind::Io, "cjpeg failed (is libjpeg-turbo-progs installed?)");
  std::ifstream in(jpeg, std::ios::binary);
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  // A file that cannot be opened also reads as no bytes and ends here.
  if (bytes.empty()) return fail(ErrorKind::Io, "cjpeg wrote nothing");
  return bytes;
}

}  // namespace tavro::fakes
