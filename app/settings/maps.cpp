#include "settings/maps.h"

#include <array>
#include <string_view>

#include "settings/internal/read_value.h"

namespace tavro::settings {

using nlohmann::json;
namespace in = internal;

Result<StringMap> read_string_map(const json& value) {
  if (!value.is_object()) return std::unexpected(in::invalid_type(value, "a map"));
  StringMap map;
  for (const auto& [name, member] : value.items()) {
    auto text = in::read_string(member);
    if (!text) return std::unexpected(text.error());
    map.insert_or_assign(name, std::move(*text));
  }
  return map;
}

Result<Geometry> read_geometry(const json& value) {
  if (value.is_array()) {
    if (value.size() != 4) return std::unexpected(in::invalid_length(value.size(), "struct Geometry with 4 elements"));
    auto x = in::read_i32(value[0]);
    if (!x) return std::unexpected(x.error());
    auto y = in::read_i32(value[1]);
    if (!y) return std::unexpected(y.error());
    auto width = in::read_u32(value[2]);
    if (!width) return std::unexpected(width.error());
    auto height = in::read_u32(value[3]);
    if (!height) return std::unexpected(height.error());
    return Geometry{*x, *y, *width, *height};
  }
  if (!value.is_object()) return std::unexpected(in::invalid_type(value, "struct Geometry"));

  // Convert the members that are there first, then name the first one missing.
  Geometry geometry;
  static constexpr std::array<std::string_view, 4> kNames = {"x", "y", "width", "height"};
  for (std::string_view name : kNames) {
    const auto it = value.find(name);
    if (it == value.end()) continue;
    if (name == "x" || name == "y") {
      auto v = in::read_i32(*it);
      if (!v) return std::unexpected(v.error());
      (name == "x" ? geometry.x : geometry.y) = *v;
    } else {
      auto v = in::read_u32(*it);
      if (!v) return std::unexpected(v.error());
      (name == "width" ? geometry.width : geometry.height) = *v;
    }
  }
  for (std::string_view name : kNames) {
    if (!value.contains(name)) return std::unexpected(in::missing_field(name));
  }
  return geometry;
}

Result<GeometryMap> read_geometry_map(const json& value) {
  if (!value.is_object()) return std::unexpected(in::invalid_type(value, "a map"));
  GeometryMap map;
  for (const auto& [name, member] : value.items()) {
    auto geometry = read_geometry(member);
    if (!geometry) return std::unexpected(geometry.error());
    map.insert_or_assign(name, *geometry);
  }
  return map;
}

}  // namespace tavro::settings
