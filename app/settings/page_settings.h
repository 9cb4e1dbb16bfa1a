// The settings as the pages receive them: in the reply of get_settings and save_settings and in the event
// "settings". The user's cloud key is a secret that no window shows, so it reaches no page: pages get it
// empty. A page's patch may still set it.
//
//   payload["settings"] = tavro::app::settings::page_settings(now);
//   emit("settings", tavro::app::settings::page_settings_text(now));   // compact text, one line
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "settings/record.h"

namespace tavro::app::settings {

// page_record: `settings` with `cloud_api_key` emptied.
Settings page_record(Settings settings);

// page_settings: settings_to_json of page_record.
nlohmann::json page_settings(const Settings& settings);

// page_settings_text: settings_to_text of page_record.
std::string page_settings_text(const Settings& settings);

}  // namespace tavro::app::settings
