#include "core/program_settings/program_changes.h"

#include <variant>

#include "base/log.h"
#include "core/app.h"
#include "core/program_settings/settings_effects.h"
#include "settings/apply.h"
#include "settings/derived/speed.h"
#include "settings/languages/video_language.h"

namespace tavro::app::core {

Result<settings::Settings> settings_patch_unless_held(App& app, const nlohmann::json& patch) {
  AppState& state = app.state();
  if (state.settings_error()) return state.settings_in_force();
  AppApplyEffects effects(app);
  auto applied = TAVRO_TRY(settings::apply_settings_patch(state.settings, state.settings_file(), effects, patch));
  return std::move(applied.settings);
}

void settings_patch_on_ui(App& app, nlohmann::json patch, std::string what) {
  app.post_to_ui([&app, patch = std::move(patch), what = std::move(what)] {
    if (auto saved = settings_patch_unless_held(app, patch); !saved) {
      base::log_line("settings", what + " not saved: " + saved.error().message);
    }
  });
}

bool heard_language_follow(App& app, std::string_view code) {
  auto patch = settings::heard_language_patch(app.state().settings_in_force(), code);
  if (!patch) return false;
  settings_patch_on_ui(app, std::move(*patch), "heard language");
  return true;
}

bool speed_cloud_offer(std::optional<engine::SpeedTier> settled, const settings::Settings& settings,
                       const settings::Policy& policy) {
  return settled == engine::SpeedTier::Slow && settings.translation != "cloud" && !policy.cloud_off();
}

SpeedTierAnswer record_speed_tier(App& app, engine::SpeedTier tier) {
  const settings::Settings before = app.state().settings_in_force();
  const settings::SpeedReading reading = settings::speed_reading_patch(before, tier);
  settings_patch_on_ui(app, reading.patch, "speed reading");  // when refused, the next reading tries again
  return {.settled = reading.decided.has_value(),
          .offer_cloud = speed_cloud_offer(reading.decided, before, settings::load_policy())};
}

EventFollower speed_tier_follower(App& app) {
  return {.name = "speed_tier", .follow = [&app](EventPass& pass) {
            const auto* notice = std::get_if<engine::Event::Notice>(&pass.event->value);
            if (notice == nullptr) return;
            const auto* speed = std::get_if<engine::Notice::TranslationSpeed>(&notice->notice.value);
            if (speed == nullptr) return;
            const SpeedTierAnswer answer = record_speed_tier(app, speed->tier);
            pass.payload["settled"] = answer.settled;
            pass.payload["offer_cloud"] = answer.offer_cloud;
          }};
}

EventFollower heard_language_follower(App& app) {
  return {.name = "heard_language",
          .follow =
              [&app](EventPass& pass) {
                const auto* notice = std::get_if<engine::Event::Notice>(&pass.event->value);
                if (notice == nullptr) return;
                const auto* detected = std::get_if<engine::Notice::LanguageDetected>(&notice->notice.value);
                if (detected != nullptr) (void)heard_language_follow(app, detected->language);
              },
          .at = FollowAt::AfterPages};
}

}  // namespace tavro::app::core
