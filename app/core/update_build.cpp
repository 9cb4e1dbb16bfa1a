#include "core/update_build.h"

#include <string>

#include "base/unicode.h"

namespace tavro::app::core {

std::string update_endpoint(std::string_view host) {
  return "https://" + std::string(host) + "/latest.json?v={{current_version}}";
}

bool updater_configured(const UpdateSettings& updates, const base::EnvLookup& env) {
  if (!updates.public_key || base::trim_white_space(*updates.public_key).empty()) return false;
  return updates.endpoint.has_value() || (env && env(kUpdateEndpointVariable).has_value());
}

UpdateSettings update_settings_of(std::string_view host, std::string_view public_key) {
  UpdateSettings settings;
  if (const std::string_view name = base::trim_white_space(host); !name.empty()) {
    settings.endpoint = update_endpoint(name);
  }
  if (const std::string_view key = base::trim_white_space(public_key); !key.empty()) {
    settings.public_key = std::string(key);
  }
  return settings;
}

}  // namespace tavro::app::core
