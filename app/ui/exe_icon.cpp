#include "ui/exe_icon.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <cstring>

namespace tavro::app::ui {

std::optional<IconPixels> icon_pixels(const std::vector<std::uint8_t>& png) {
  QByteArray bytes(reinterpret_cast<const char*>(png.data()), static_cast<qsizetype>(png.size()));
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer, "png");
  // The size is read from the header, so that a huge picture is refused before it is decoded.
  const QSize size = reader.size();
  const auto fits = [](int side) { return side >= 1 && side <= static_cast<int>(kIconSideMost); };
  if (!size.isValid() || !fits(size.width()) || !fits(size.height())) return std::nullopt;
  QImage image = reader.read();
  if (image.isNull() || !fits(image.width()) || !fits(image.height())) return std::nullopt;
  image = image.convertToFormat(QImage::Format_RGBA8888);
  IconPixels pixels{.width = static_cast<std::uint32_t>(image.width()),
                    .height = static_cast<std::uint32_t>(image.height())};
  const std::size_t row = static_cast<std::size_t>(pixels.width) * 4;
  pixels.rgba.resize(row * pixels.height);
  for (std::uint32_t y = 0; y < pixels.height; ++y) {
    std::memcpy(pixels.rgba.data() + y * row, image.constScanLine(static_cast<int>(y)), row);
  }
  return pixels;
}

std::optional<IconPixels> exe_icon_pixels(platform::AppCatalog& catalog, const std::filesystem::path& exe) {
  const std::optional<std::vector<std::uint8_t>> png = catalog.icon_png(exe);
  if (!png) return std::nullopt;
  return icon_pixels(*png);
}

std::optional<std::vector<std::uint8_t>> exe_icon_png(platform::AppCatalog& catalog, const std::filesystem::path& exe) {
  const std::optional<IconPixels> pixels = exe_icon_pixels(catalog, exe);
  if (!pixels) return std::nullopt;
  const QImage image(pixels->rgba.data(), static_cast<int>(pixels->width), static_cast<int>(pixels->height),
                     static_cast<qsizetype>(pixels->width) * 4, QImage::Format_RGBA8888);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "png")) return std::nullopt;
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace tavro::app::ui
