#include "core/rules/report_settings.h"

#include "core/rules/report_safe_text.h"

namespace tavro::app::core {

std::optional<std::string> report_setting_value(const nlohmann::json& value) {
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  if (value.is_number()) return value.dump();
  if (value.is_string() && report_safe_text(value.get_ref<const std::string&>())) return value.get<std::string>();
  return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> report_settings_values(const nlohmann::json& settings,
                                                                        std::span<const std::string_view> keys) {
  std::vector<std::pair<std::string, std::string>> out;
  for (std::string_view key : keys) {
    std::optional<std::string> text;
    if (settings.is_object()) {
      if (auto found = settings.find(key); found != settings.end()) text = report_setting_value(*found);
    }
    out.emplace_back(std::string(key), text.value_or("(other)"));
  }
  return out;
}

}  // namespace tavro::app::core
