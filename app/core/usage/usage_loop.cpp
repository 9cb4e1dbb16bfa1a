#include "core/usage/usage_loop.h"

#include <utility>

#include "core/app.h"
#include "core/usage_hooks.h"
#include "core/usage_steps.h"

namespace tavro::app::core {

bool usage_counts_allowed(const settings::Settings& settings, const std::optional<std::string>& service_url,
                          const settings::Policy& policy) {
  return settings.usage_counts && service_url.has_value() && !policy.offline;
}

bool usage_allowed_now(App& app) {
  return usage_counts_allowed(app.state().settings_in_force(), app.account_hooks().service_address(app.env()),
                              settings::load_policy(settings::policy_path(), app.env()));
}

void usage_records_start(App& app) {
  if (const auto& hook = app.usage_hooks().folder_set) hook(app);
  usage_counts_set(app, usage_allowed_now(app));
}

void usage_pass(App& app, const UsageActions& actions) {
  const bool allowed = usage_allowed_now(app);
  if (actions.counts_set) {
    actions.counts_set(app, allowed);
  } else {
    usage_counts_set(app, allowed);
  }
  if (!allowed) return;
  if (actions.summary_send) {
    actions.summary_send(app);
  } else {
    usage_summary_send(app);
  }
}

void usage_loop_start(UsageLoop& loop, App& app, UsageActions actions) {
  loop.start(app.clock(), [&app, actions = std::move(actions)] { usage_pass(app, actions); });
}

void usage_loop_start(App& app) { usage_loop_start(app.state().usage, app); }

}  // namespace tavro::app::core
