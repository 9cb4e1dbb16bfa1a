#include "core/usage_hooks.h"

#include "core/app.h"
#include "core/usage/usage_loop.h"

namespace tavro::app::core {

void usage_records_start(App& app) {
  if (const auto& hook = app.usage_hooks().folder_set) hook(app);
  usage_counts_set(app, usage_allowed_now(app));
}

void usage_counts_set(App& app, bool on) {
  if (const auto& hook = app.usage_hooks().counts_set) hook(app, on);
}

void usage_summary_send(App& app) {
  if (const auto& hook = app.usage_hooks().summary_send) hook(app);
}

}  // namespace tavro::app::core
