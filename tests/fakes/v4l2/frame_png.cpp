#include "fakes/v4l2/frame_png.h"

#include <zlib.h>

#include <algorithm>
#include <array>

#include "base/files.h"

namespace tavro::fakes {
namespace {

constexpr std::uint32_t kFrameWidth = 1280;
constexpr std::uint32_t kFrameHeight = 720;

void put_u32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void put_chunk(std::string& out, const char (&type)[5], const std::string& data) {
  put_u32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t from = out.size();
  out.append(type, 4);
  out += data;
  const auto* bytes = reinterpret_cast<const Bytef*>(out.data() + from);
  put_u32(out, static_cast<std::uint32_t>(crc32(0, bytes, static_cast<uInt>(out.size() - from))));
}

std::uint8_t clamp_byte(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

}  // namespace

std::string frame_png(const std::vector<std::uint8_t>& frame, std::uint32_t width, std::uint32_t height) {
  const std::size_t luma = std::size_t{width} * height;
  if (width % 2 != 0 || height % 2 != 0 || frame.size() != luma * 3 / 2) return {};
  // Each row: the filter byte 0, then RGB.
  std::string rows;
  rows.reserve((std::size_t{width} * 3 + 1) * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    rows.push_back('\0');
    for (std::uint32_t x = 0; x < width; ++x) {
      const int c = frame[std::size_t{y} * width + x] - 16;
      const std::size_t uv = luma + std::size_t{y / 2} * width + (x & ~1u);
      const int d = frame[uv] - 128;
      const int e = frame[uv + 1] - 128;
      rows.push_back(static_cast<char>(clamp_byte((298 * c + 409 * e + 128) >> 8)));
      rows.push_back(static_cast<char>(clamp_byte((298 * c - 100 * d - 208 * e + 128) >> 8)));
      rows.push_back(static_cast<char>(clamp_byte((298 * c + 516 * d + 128) >> 8)));
    }
  }
  uLongf packed_size = compressBound(static_cast<uLong>(rows.size()));
  std::string packed(packed_size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<const Bytef*>(rows.data()),
                static_cast<uLong>(rows.size()), Z_BEST_SPEED) != Z_OK) {
    return {};
  }
  packed.resize(packed_size);

  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  put_u32(header, width);
  put_u32(header, height);
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter choice, no interlace
  put_chunk(png, "IHDR", header);
  put_chunk(png, "IDAT", packed);
  put_chunk(png, "IEND", {});
  return png;
}

Result<void> frame_png_write(const std::vector<std::uint8_t>& frame, const std::filesystem::path& path) {
  const std::string png = frame_png(frame, kFrameWidth, kFrameHeight);
  if (png.empty()) return fail(ErrorKind::InvalidInput, "not a camera frame");
  return base::write_file_atomic(path, png);
}

}  // namespace tavro::fakes
