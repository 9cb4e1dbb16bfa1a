#include "assets/request_path.h"

#include "assets/content_type.h"
#include "base/text.h"

namespace tavro::app::assets {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// percent_decode: the bytes of `encoded` with its escapes decoded; nullopt for a malformed escape or one that
// decodes to a byte a path may not hide (NUL, "/", "\").
std::optional<std::string> percent_decode(std::string_view encoded) {
  std::string out;
  out.reserve(encoded.size());
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] != '%') {
      out.push_back(encoded[i]);
      continue;
    }
    if (i + 2 >= encoded.size()) return std::nullopt;
    const int high = hex_value(encoded[i + 1]);
    const int low = hex_value(encoded[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    const char byte = static_cast<char>(high * 16 + low);
    if (byte == '\0' || byte == '/' || byte == '\\') return std::nullopt;
    out.push_back(byte);
    i += 2;
  }
  return out;
}

// segments_are_plain: no empty, "." or ".." segment between the slashes of `path` (which has no leading "/").
bool segments_are_plain(std::string_view path) {
  std::size_t start = 0;
  while (true) {
    const auto slash = path.find('/', start);
    const std::string_view segment =
        path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

}  // namespace

std::optional<std::string> request_path_decode(std::string_view encoded_path) {
  if (encoded_path.ends_with('/')) encoded_path.remove_suffix(1);
  const auto decoded = percent_decode(encoded_path);
  if (!decoded) return std::nullopt;
  std::string_view path = *decoded;
  if (path.empty()) return std::string("index.html");
  if (path.starts_with('/')) path.remove_prefix(1);
  if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) return std::nullopt;
  if (!base::is_valid_utf8(path) || !segments_are_plain(path)) return std::nullopt;
  return std::string(path);
}

std::optional<std::string> request_asset_path(std::string_view encoded_path,
                                              const std::function<bool(std::string_view key)>& exists) {
  const auto path = request_path_decode(encoded_path);
  if (!path) return std::nullopt;
  std::string key = "/" + *path;
  if (exists(key)) return key;
  // A missing file is missing; only a page address falls back.
  if (path_has_extension(*path)) return std::nullopt;
  for (std::string candidate : {key + ".html", key + "/index.html", std::string("/index.html")}) {
    if (exists(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace tavro::app::assets
