#include "setup/settings_apply.h"

#include <utility>

#include "core/app.h"
#include "core/program_settings/settings_effects.h"
#include "settings/apply.h"

namespace tavro::app::setup {

Result<settings::Settings> settings_patch_apply(core::App& app, const nlohmann::json& patch) {
  core::AppApplyEffects effects(app);
  settings::AppliedSettings applied =
      TAVRO_TRY(settings::apply_settings_patch(app.state().settings, app.state().settings_file(), effects, patch));
  return std::move(applied.settings);
}

}  // namespace tavro::app::setup
