// improve_mark: the body of the page command improve_mark: the user marks a translated line as wrong or
// gives a better wording. While the setting `improve` is on the mark is kept with the id of the model that
// translated it ("tavro" while a live session runs the program's own adapter, else "base"); the pages are
// told the number of marks held ("improve").
//
//   const std::uint64_t held = improve_mark(app, {.source = "안녕", .translation = "Hi", ...});
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "settings/followers.h"

namespace tavro::app::core {

class App;

// ImproveRequest: what the page sends.
struct ImproveRequest {
  std::string source;
  std::string translation;
  std::string source_language;
  std::string target_language;
  std::optional<std::string> correction;
};

// improve_mark: records the mark when `improve` is on, emits "improve" with the number of marks held to
// every window and answers that number. With `improve` off nothing is kept and the number held is answered.
std::uint64_t improve_mark(App& app, ImproveRequest request);

// improve_model_id: "tavro" when an engine is alive whose model kind is kModelTavro, else "base".
std::string improve_model_id(App& app);

// improvement_samples_settings_follower: a saved change that leaves `improve` off drops the marks held.
settings::SettingsFollower improvement_samples_settings_follower(App& app);

}  // namespace tavro::app::core
