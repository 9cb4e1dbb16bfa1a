#include "core/update_steps.h"

#include "core/app.h"

namespace tavro::app::core {

void update_check_schedule(App& app) {
  if (const auto& hook = app.update_hooks().startup_check; hook && app.state_registered()) hook(app);
}

std::optional<std::string> pending_update_version(App& app) {
  const auto& hook = app.update_hooks().pending_version;
  if (!hook || !app.state_registered()) return std::nullopt;
  return hook(app);
}

}  // namespace tavro::app::core
