#include "assets/content_type.h"

#include <array>
#include <utility>

#include "base/text.h"

namespace tavro::app::assets {
namespace {

std::string_view last_segment(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kTypes = {{
    {"html", "text/html; charset=utf-8"},
    {"css", "text/css; charset=utf-8"},
    {"js", "text/javascript; charset=utf-8"},
    {"json", "application/json; charset=utf-8"},
    {"txt", "text/plain; charset=utf-8"},
    {"woff2", "font/woff2"},
}};

}  // namespace

bool path_has_extension(std::string_view path) {
  const std::string_view name = last_segment(path);
  const auto dot = name.rfind('.');
  return dot != std::string_view::npos && dot > 0;
}

std::string_view content_type_for(std::string_view path) {
  if (!path_has_extension(path)) return "application/octet-stream";
  const std::string_view name = last_segment(path);
  const std::string extension = base::ascii_lower(name.substr(name.rfind('.') + 1));
  for (const auto& [known, type] : kTypes) {
    if (extension == known) return type;
  }
  return "application/octet-stream";
}

}  // namespace tavro::app::assets
