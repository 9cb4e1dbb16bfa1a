#include "setup/model_credits.h"

#include <set>
#include <string>
#include <utility>

namespace tavro::app::setup {

nlohmann::json model_credit_entries(const models::Manifest& catalogue, std::string_view platform) {
  nlohmann::json entries = nlohmann::json::array();
  std::set<std::pair<std::string, std::string>> taken;
  for (const models::Component& component : catalogue.components) {
    if (component.phone || (component.platform && *component.platform != platform)) continue;
    if (!taken.emplace(component.name, component.license).second) continue;
    entries.push_back({{"name", component.name},
                       {"license", component.license},
                       {"credit", component.credit},
                       {"url", component.license_url},
                       {"bundled", false}});
  }
  return entries;
}

}  // namespace tavro::app::setup
