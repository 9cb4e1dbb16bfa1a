#include "core/viewing_steps.h"

#include "core/app.h"

namespace tavro::app::core {

bool file_captions_running(App& app) {
  const auto& hook = app.viewing_hooks().file_captions_running;
  return hook && app.state_registered() && hook(app);
}

void file_captions_close(App& app) {
  const auto& hook = app.viewing_hooks().file_captions_close;
  if (hook && app.state_registered()) hook(app);
}

}  // namespace tavro::app::core
