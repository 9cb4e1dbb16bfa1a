/*
 * Converts a `Settings` value to JSON and back by walking one table that pairs each key name with
 * a pointer to its member. Visiting that pointer recovers the member's C++ type, which selects the
 * conversion at compile time. Reading looks each JSON member up in the table and keeps the unknown
 * ones in `other`; writing follows the table's order and puts `other` last. The same templates
 * build sorted JSON for callers and ordered JSON for text. Bringing numbers into range is a
 * separate pass that reading does not run.
 */
#include "settings/record.h"

#include <array>
#include <cmath>
#include <type_traits>
#include <variant>

#include "base/unicode.h"
#include "settings/internal/fields.h"
#include "settings/internal/read_value.h"
#include "settings/list_records.h"
#include "settings/maps.h"

namespace tavro::app::settings {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
namespace in = internal;

// Exposes the wrapped type as `Inner`, so that reading an optional can recurse with the rules of
// the plain type.
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {
  using Inner = T;
};

// read_as: a JSON value as one field type, by the reading rules of the record.
template <class T>
[[nodiscard]] Result<T> read_as(const json& value) {
  // Null is accepted here and becomes an empty optional; anything else must satisfy the inner
  // type, so an optional bool still refuses "yes".
  if constexpr (IsOptional<T>::value) {
    if (value.is_null()) return T{};
    auto inner = TAVRO_TRY(read_as<typename IsOptional<T>::Inner>(value));
    return T{std::move(inner)};
  } else if constexpr (std::is_same_v<T, bool>) {
    return in::read_bool(value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return in::read_string(value);
  } else if constexpr (std::is_same_v<T, std::uint32_t>) {
    return in::read_u32(value);
  } else if constexpr (std::is_same_v<T, std::uint64_t>) {
    return in::read_u64(value);
  } else if constexpr (std::is_same_v<T, double>) {
    return in::read_number(value);
  } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
    return in::read_list(value);
  } else if constexpr (std::is_same_v<T, StringMap>) {
    return read_string_map(value);
  } else if constexpr (std::is_same_v<T, GeometryMap>) {
    return read_geometry_map(value);
  } else if constexpr (std::is_same_v<T, Geometry>) {
    return read_geometry(value);
  } else {
    // A settings member of a new type stops the build here until it gets a branch of its own.
    static_assert(std::is_same_v<T, VoiceConsent>);
    return in::read_voice_consent(value);
  }
}

// to_value: a field's value as JSON of the kind `Json` (sorted or ordered objects); nested records are
// written with their members in field order, which only an ordered `Json` keeps.
template <class Json>
Json to_value(const Geometry& g) {
  return geometry_value<Json>(g);
}

template <class Json>
Json to_value(const VoiceConsent& c) {
  Json out = Json::object();
  out["version"] = static_cast<std::uint64_t>(c.version);
  out["agreed_at"] = c.agreed_at;
  return out;
}

// Geometry and VoiceConsent, also when reached through an optional or a map, go to the more
// specialised overloads above. Those must stay declared before this one for its nested calls to
// find them.
template <class Json, class T>
Json to_value(const T& value) {
  if constexpr (IsOptional<T>::value) {
    return value ? to_value<Json>(*value) : Json(nullptr);
  } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::string> || std::is_same_v<T, double>) {
    return Json(value);
  } else if constexpr (std::is_same_v<T, std::uint32_t> || std::is_same_v<T, std::uint64_t>) {
    return Json(static_cast<std::uint64_t>(value));
  } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
    Json out = Json::array();
    for (const auto& s : value) out.push_back(s);
    return out;
  } else {
    static_assert(std::is_same_v<T, StringMap> || std::is_same_v<T, GeometryMap>);
    Json out = Json::object();
    for (const auto& [key, v] : value) out[key] = to_value<Json>(v);
    return out;
  }
}

// convert: a sorted JSON value as `Json`; objects keep the sorted order.
template <class Json>
Json convert(const json& value) {
  // Sorted JSON needs only a copy. Ordered JSON is a different type, so the value is rebuilt level
  // by level, recursing as deep as it is nested.
  if constexpr (std::is_same_v<Json, json>) {
    return value;
  } else {
    if (value.is_object()) {
      Json out = Json::object();
      for (const auto& [key, v] : value.items()) out[key] = convert<Json>(v);
      return out;
    }
    if (value.is_array()) {
      Json out = Json::array();
      for (const auto& v : value) out.push_back(convert<Json>(v));
      return out;
    }
    // Signed and unsigned integers are kept apart so that a value above the signed 64-bit maximum,
    // such as 18446744073709551615, is written back unchanged.
    switch (value.type()) {
      case json::value_t::boolean: return Json(value.get<bool>());
      case json::value_t::number_integer: return Json(value.get<std::int64_t>());
      case json::value_t::number_unsigned: return Json(value.get<std::uint64_t>());
      case json::value_t::number_float: return Json(value.get<double>());
      case json::value_t::string: return Json(value.get<std::string>());
      default: return Json(nullptr);
    }
  }
}

template <class Json>
Json record_to(const Settings& settings) {
  Json out = Json::object();
  for (const in::Field& field : in::settings_fields()) {
    out[std::string(field.key)] =
        std::visit([&](auto member) { return to_value<Json>(settings.*member); }, field.member);
  }
  // Reading puts only names missing from the table into `other`. A known key placed there by hand
  // would overwrite the field's value written above.
  for (const auto& [key, value] : settings.other) out[key] = convert<Json>(value);
  return out;
}

// An indent of -1 gives a single line, 2 the indented layout. Invalid UTF-8 in a string is written
// as the replacement character, where the library's default would throw.
std::string dump(const ordered_json& value, int indent) {
  try {
    return value.dump(indent, ' ', /*ensure_ascii=*/false, ordered_json::error_handler_t::replace);
  } catch (const std::exception&) {
    return "{}";  // only running out of memory gets here
  }
}

// The size must equal the number of table entries, because the loop indexes the table 137 times
// without a check. With a longer table the last names would be left out. The views refer to the
// table's own names and copy no text.
std::array<std::string_view, 137> key_list() {
  std::array<std::string_view, 137> keys{};
  const auto fields = in::settings_fields();
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = fields[i].key;
  return keys;
}

}  // namespace

std::span<const std::string_view> settings_keys() {
  // Built on the first call and kept for the life of the program, so the returned span stays
  // valid.
  static const auto keys = key_list();
  return keys;
}

Settings settings_default() { return Settings{}; }

Result<Settings> settings_from_value(const json& value) {
  if (!value.is_object()) return std::unexpected(in::invalid_type(value, "struct Settings"));
  // Runs before any conversion and covers unknown members too, so a non-finite number is reported
  // ahead of a wrong type elsewhere.
  if (const auto bad = in::find_non_finite(value)) {
    return std::unexpected(in::invalid_value(json(*bad), "a finite number"));
  }
  Settings settings;
  // A `json` object iterates in name order, so when both "theme" and "accent" are wrong the error
  // is about "accent".
  for (const auto& item : value.items()) {
    // Named apart, not as a structured binding: the lambda below captures it, which clang 15 (the fuzz
    // build's) refuses for a binding.
    const std::string& name = item.key();
    const json& member = item.value();
    const in::Field* field = in::find_field(name);
    if (field == nullptr) {
      settings.other.insert_or_assign(name, member);
      continue;
    }
    // TAVRO_TRY returns from the lambda, not from the function, so a failed conversion arrives in
    // `read` with the member not yet assigned. The error can then be reworded for a secret field.
    auto read = std::visit(
        [&](auto ptr) -> Result<void> {
          using T = std::remove_reference_t<decltype(settings.*ptr)>;
          auto converted = TAVRO_TRY(read_as<T>(member));
          settings.*ptr = std::move(converted);
          return {};
        },
        field->member);
    if (!read) {
      // A secret (a string field) is only ever refused for its type: name the kind found, not the value.
      if (field->secret) {
        return std::unexpected(
            Error{ErrorKind::InvalidInput, "invalid type: " + in::describe_kind(member) + ", expected a string"});
      }
      return std::unexpected(read.error());
    }
  }
  return settings;
}

void settings_clamp(Settings& settings) {
  for (const in::Field& field : in::settings_fields()) {
    if (!field.range) continue;
    std::visit(
        [&](auto ptr) {
          using T = std::remove_reference_t<decltype(settings.*ptr)>;
          // The visitor is compiled for every member type, so strings, maps and optionals must be
          // skipped at compile time. Bool counts as arithmetic and is excluded by name.
          if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
            T& value = settings.*ptr;
            const auto low = static_cast<T>(field.range->min);
            const auto high = static_cast<T>(field.range->max);
            // With a range of 10 to 40, 5 becomes 10 and 99 becomes 40. A NaN fails both
            // comparisons and passes through unchanged. The bounds were converted to the field's
            // type, so they must fit it.
            value = value < low ? low : value > high ? high : value;
          }
        },
        field.member);
  }
}

json settings_to_json(const Settings& settings) { return record_to<json>(settings); }

std::string settings_to_text(const Settings& settings) { return dump(record_to<ordered_json>(settings), -1); }

std::string settings_to_file_text(const Settings& settings) { return dump(record_to<ordered_json>(settings), 2); }

bool has_non_finite_number(const Settings& settings) {
  for (const in::Field& field : in::settings_fields()) {
    // Matches plain double members only; a member of type optional double would need a check of
    // its own.
    if (const auto* ptr = std::get_if<double Settings::*>(&field.member)) {
      if (!std::isfinite(settings.**ptr)) return true;
    }
  }
  for (const auto& [key, value] : settings.other) {
    if (in::find_non_finite(value)) return true;
  }
  return false;
}

std::vector<std::string> comma_list(std::string_view rest) {
  std::vector<std::string> pieces;
  // For " Ann, ,Bo" the first pass cuts at index 4 and keeps "Ann", the second finds only a blank
  // and drops it, and the third finds no comma and takes "Bo".
  for (;;) {
    const std::size_t comma = rest.find(',');
    const std::string_view piece = base::trim_white_space(rest.substr(0, comma));
    if (!piece.empty()) pieces.emplace_back(piece);
    // Must come before the prefix is removed: npos + 1 wraps to 0, which would remove nothing and
    // repeat the last piece forever.
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return pieces;
}

std::vector<std::string> own_names(const Settings& settings) {
  // The stored text is not touched, so the names apply again once the profile changes back.
  if (settings.profile == "viewing") return {};
  return comma_list(settings.my_names);
}

std::vector<std::string> keyword_list(const Settings& settings) {
  if (settings.profile == "viewing") return {};
  return comma_list(settings.keywords);
}

}  // namespace tavro::app::settings
