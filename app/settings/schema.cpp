#include "settings/schema.h"

#include <cstdint>
#include <iterator>
#include <variant>

#include "settings/internal/fields.h"
#include "settings/record.h"

namespace tavro::app::settings {
namespace {

// The type names follow the variant's order of member kinds.
constexpr std::string_view kTypeNames[] = {
    "bool", "string",       "u32",      "u64",           "number",        "list",
    "map",  "geometry_map", "geometry", "voice_consent", "optional_bool",
};
static_assert(std::size(kTypeNames) == std::variant_size_v<internal::Member>);

}  // namespace

nlohmann::ordered_json settings_schema() {
  const nlohmann::json defaults = settings_to_json(settings_default());
  nlohmann::ordered_json schema = nlohmann::ordered_json::object();
  for (const internal::Field& field : internal::settings_fields()) {
    const std::string key(field.key);
    nlohmann::ordered_json entry = {
        {"type", kTypeNames[field.member.index()]},
        {"default", defaults.at(key)},
        {"applies", field.applies == internal::Applies::Live ? "live" : "restart"},
    };
    if (field.range) {
      // Whole-number keys have whole ends: written as integers, as their values are.
      const bool whole = !std::holds_alternative<double Settings::*>(field.member);
      const auto end = [&](double value) {
        return whole ? nlohmann::ordered_json(static_cast<std::int64_t>(value)) : nlohmann::ordered_json(value);
      };
      entry["min"] = end(field.range->min);
      entry["max"] = end(field.range->max);
    }
    schema[key] = std::move(entry);
  }
  return schema;
}

std::string settings_schema_text() { return settings_schema().dump(2) + "\n"; }

}  // namespace tavro::app::settings
