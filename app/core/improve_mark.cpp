#include "core/improve_mark.h"

#include <utility>

#include "core/app.h"

namespace tavro::app::core {

std::string improve_model_id(App& app) {
  return app.state().engine.engine_capture_state() == kModelTavro ? "tavro" : "base";
}

std::uint64_t improve_mark(App& app, ImproveRequest request) {
  const bool improve = app.state().settings_in_force().improve;
  Candidate candidate{.source = std::move(request.source),
                      .translation = std::move(request.translation),
                      .source_language = std::move(request.source_language),
                      .target_language = std::move(request.target_language),
                      .correction = std::move(request.correction),
                      .model_id = improve_model_id(app)};
  const std::uint64_t held = candidate_record(app.state().contributions, improve, std::move(candidate));
  (void)app.emitter().emit_all("improve", held);
  return held;
}

settings::SettingsFollower improvement_samples_settings_follower(App& app) {
  return {.name = "improvement_samples",
          .when = [](const settings::SettingsChange& change) { return !change.settings.improve; },
          .follow = [&app](const settings::SettingsChange&) { candidates_clear(app.state().contributions); }};
}

}  // namespace tavro::app::core
