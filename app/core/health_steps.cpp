#include "core/health_steps.h"

#include "core/app.h"
#include "core/preview_mode.h"

namespace tavro::app::core {

void run_markers_read(App& app) {
  if (const auto& hook = app.health_hooks().markers_read) hook(app, preview_enabled(app));
}

bool crash_start_check(App& app, bool in_app_marker) {
  const auto& hook = app.health_hooks().crash_check;
  return hook && hook(app, in_app_marker);
}

void earlier_crash_offer(App& app) {
  if (const auto& hook = app.health_hooks().crash_offer) hook(app);
}

void run_markers_delete(App& app) {
  if (const auto& hook = app.health_hooks().markers_delete) hook(app);
}

}  // namespace tavro::app::core
