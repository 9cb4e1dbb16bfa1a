#include "core/sharing_steps.h"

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
void phones_room_apply(App& app, nlohmann::json& payload, bool mask) {
  run(app, app.sharing_hooks().phones_room_apply, payload, mask);
}
void nearby_room_apply(App& app, const nlohmann::json& payload) {
  run(app, app.sharing_hooks().nearby_room_apply, payload);
}
void confirmation_retranslating(App& app, std::uint64_t id) {
  run(app, app.sharing_hooks().confirmation_retranslating, id);
}

void disconnect_computer(App& app) { run(app, app.sharing_hooks().disconnect_computer); }
void connection_meeting_end(App& app) { run(app, app.sharing_hooks().connection_meeting_end); }

void trusted_renewal_start(App& app) { run(app, app.sharing_hooks().trusted_renewal_start); }
bool phones_running(App& app) {
  const auto& hook = app.sharing_hooks().phones_running;
  return hook && app.state_registered() && hook(app);
}

bool nearby_running(App& app) {
  const auto& hook = app.sharing_hooks().nearby_running;
  return hook && app.state_registered() && hook(app);
}

EventFollower phones_room_follower(App& app) {
  return {.name = "phones_room",
          .follow = [&app](EventPass& pass) { phones_room_apply(app, pass.payload, pass.settings->mask_personal); },
          .scripted = true};
}

EventFollower nearby_room_follower(App& app) {
  return {.name = "nearby_room",
          .follow = [&app](EventPass& pass) { nearby_room_apply(app, pass.shown()); },
          .scripted = true};
}

}  // namespace tavro::app::core
