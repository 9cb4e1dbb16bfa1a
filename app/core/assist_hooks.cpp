#include "core/assist_hooks.h"

#include "core/app.h"

namespace tavro::app::core {

void assist_stop(App& app) {
  if (const auto& hook = app.assist_hooks().stop) hook(app);
}

void assist_give_way(App& app) {
  if (const auto& hook = app.assist_hooks().give_way) hook(app);
}

}  // namespace tavro::app::core
