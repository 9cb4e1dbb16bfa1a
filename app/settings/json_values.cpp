#include "settings/json_values.h"

#include "settings/internal/read_value.h"

namespace tavro::app::settings {

Result<bool> json_read_bool(const nlohmann::json& value) { return internal::read_bool(value); }

Result<std::string> json_read_string(const nlohmann::json& value) { return internal::read_string(value); }

Result<std::uint32_t> json_read_u32(const nlohmann::json& value) { return internal::read_u32(value); }

Result<std::uint64_t> json_read_u64(const nlohmann::json& value) { return internal::read_u64(value); }

Result<double> json_read_number(const nlohmann::json& value) { return internal::read_number(value); }

Result<std::vector<std::string>> json_read_strings(const nlohmann::json& value) { return internal::read_list(value); }

Error json_invalid_type(const nlohmann::json& found, std::string_view expected) {
  return internal::invalid_type(found, expected);
}

}  // namespace tavro::app::settings
