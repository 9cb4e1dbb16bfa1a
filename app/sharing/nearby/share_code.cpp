#include "sharing/nearby/share_code.h"

#include <memory>

#include <qrencode.h>

namespace tavro::app::sharing {

std::optional<std::string> share_code_svg(std::string_view text) {
  const std::string owned(text);  // the encoder reads a NUL-terminated text
  const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      QRcode_encodeString(owned.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
  if (!code) return std::nullopt;
  const int n = code->width;
  const std::string side = std::to_string(n + 8);
  std::string path;
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      if ((code->data[y * n + x] & 1) == 0) continue;  // bit 0 is the module's colour
      path += "M" + std::to_string(x + 4) + "," + std::to_string(y + 4) + "h1v1h-1z";
    }
  }
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + side + " " + side +
         "\" shape-rendering=\"crispEdges\"><rect width=\"" + side + "\" height=\"" + side +
         "\" fill=\"#fff\"/><path d=\"" + path + "\" fill=\"#000\"/></svg>";
}

}  // namespace tavro::app::sharing
