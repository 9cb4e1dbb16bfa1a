#include "core/sharing_hooks.h"

#include "core/app.h"

namespace tavro::app::core {
namespace {

template <class Hook, class... Args>
void run(App& app, const Hook& hook, Args&&... args) {
  if (hook && app.state_registered()) hook(app, std::forward<Args>(args)...);
}

}  // namespace

void nearby_stop(App& app) { run(app, app.sharing_hooks().nearby_stop); }
void phones_server_stop(App& app) { run(app, app.sharing_hooks().phones_server_stop); }
void sharing_stop(App& app) { run(app, app.sharing_hooks().sharing_stop); }
void set_confirmation_input(App& app, bool closed) { run(app, app.sharing_hooks().set_confirmation_input, closed); }

bool phones_running(App& app) {
  const auto& hook = app.sharing_hooks().phones_running;
  return hook && app.state_registered() && hook(app);
}

}  // namespace tavro::app::core
