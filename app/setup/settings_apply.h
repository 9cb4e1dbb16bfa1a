// Writing what an install decided into the settings: the patch applied to the settings in force and saved,
// in one step under the settings lock, so two finished jobs never interleave their writes.
//
// The least form of the program's one apply path: it stores and saves, and runs none of a change's effects
// on the pages or a running session; the full path takes its place once it is built.
//
//   auto applied = tavro::app::settings_patch_apply(app, {{"voice_quality", "high"}});
//   if (!applied) emit("voice-install", install_failed_json(applied.error().message));
#pragma once

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "settings/record.h"

namespace tavro::app {

class App;

// settings_patch_apply: the settings in force with `patch` applied (settings::settings_patch), saved through
// the settings file and put in force; the new settings. A patch that changes nothing saves nothing. Fails
// with the patch's or the save's error, the settings in memory and on disk then unchanged.
[[nodiscard]] Result<settings::Settings> settings_patch_apply(App& app, const nlohmann::json& patch);

}  // namespace tavro::app
