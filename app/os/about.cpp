#include "os/about.h"

#include "models/manifest.h"
#include "models/platform.h"
#include "setup/model_credits.h"

namespace tavro::app::os {

nlohmann::json about_info() {
  nlohmann::json components = nlohmann::json::array();
  for (const BuiltInNotice& notice : kBuiltInNotices) {
    components.push_back({{"name", notice.name},
                          {"license", notice.license},
                          {"credit", notice.credit},
                          {"url", notice.url},
                          {"bundled", true}});
  }
  for (nlohmann::json& entry : setup::model_credit_entries(models::manifest(), models::build_platform())) {
    components.push_back(std::move(entry));
  }
  return {{"holder", kHolder},
          {"website", kWebsite},
          {"contact", kContact},
          {"license", kProgramLicense},
          {"components", std::move(components)}};
}

core::CommandResult licenses_command(const core::CommandContext&) { return about_info(); }

Result<void> about_commands_add(core::CommandHandlers& handlers) {
  return handlers.add({"licenses", &licenses_command});
}

}  // namespace tavro::app::os
