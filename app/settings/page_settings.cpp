#include "settings/page_settings.h"

#include <utility>

namespace tavro::app::settings {

Settings page_record(Settings settings) {
  settings.cloud_api_key.clear();
  return settings;
}

nlohmann::json page_settings(const Settings& settings) { return settings_to_json(page_record(settings)); }

std::string page_settings_text(const Settings& settings) { return settings_to_text(page_record(settings)); }

}  // namespace tavro::app::settings
