#include "core/usage_steps.h"

#include "core/app.h"
#include "settings/policy.h"

namespace tavro::app::core {

void usage_counts_set(App& app, bool on) {
  if (const auto& hook = app.usage_hooks().counts_set) hook(app, on);
}

void usage_summary_send(App& app) {
  if (const auto& hook = app.usage_hooks().summary_send) hook(app);
}

settings::SettingsFollower usage_counts_settings_follower(App& app) {
  return {.name = "usage_counts",
          .when = [](const settings::SettingsChange& change) { return change.sets_off(settings::Effect::UsageCounts); },
          .follow =
              [&app](const settings::SettingsChange& change) {
                const bool on = change.settings.usage_counts && !settings::load_policy().offline;
                usage_counts_set(app, on && app.account_hooks().service_address(app.env()).has_value());
              }};
}

}  // namespace tavro::app::core
