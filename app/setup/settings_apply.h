// Writing what an install decided into the settings: the program's one apply path (settings::apply_settings_patch
// with the program's effects, AppApplyEffects), so an install's settings are saved, put in force and told to
// the pages as any other change; two finished jobs never interleave their writes.
//
//   auto applied = tavro::app::settings_patch_apply(app, {{"voice_quality", "high"}});
//   if (!applied) emit("voice-install", install_failed_json(applied.error().message));
#pragma once

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "settings/record.h"

namespace tavro::app::core {
class App;
}  // namespace tavro::app::core

namespace tavro::app::setup {

// settings_patch_apply: `patch` applied to the settings in force, saved, put in force and its effects set off;
// the new settings. A patch that changes nothing saves nothing. Fails with the patch's or the save's error, the
// settings in memory and on disk then unchanged.
[[nodiscard]] Result<settings::Settings> settings_patch_apply(core::App& app, const nlohmann::json& patch);

}  // namespace tavro::app::setup
