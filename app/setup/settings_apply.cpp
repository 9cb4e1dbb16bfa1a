#include "setup/settings_apply.h"

#include <exception>
#include <utility>

#include "core/app.h"
#include "settings/patch.h"

namespace tavro::app {

Result<settings::Settings> settings_patch_apply(App& app, const nlohmann::json& patch) {
  AppState& state = app.state();
  return state.settings.with([&](settings::Settings& in_force) noexcept -> Result<settings::Settings> {
    try {
      auto patched = settings::settings_patch(in_force, patch);
      if (!patched) return std::unexpected(patched.error());
      if (patched->changed_keys.empty()) return in_force;
      if (auto saved = state.settings_file().save(patched->settings); !saved) return std::unexpected(saved.error());
      in_force = std::move(patched->settings);
      return in_force;
    } catch (const std::exception&) {
      return fail(ErrorKind::Internal, "the settings could not be changed");
    }
  });
}

}  // namespace tavro::app
