#include "core/update_build.h"

#include <string>

#include "base/unicode.h"

namespace tavro::app::core {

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
