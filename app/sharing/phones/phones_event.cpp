#include "sharing/phones/phones_event.h"

#include "core/app.h"
#include "core/engine_slot/session_operations.h"
#include "core/engine_slot/watch_slot.h"
#include "core/preview_mode.h"
#include "sharing/common/sharing_slots.h"
#include "sharing/phones/phones_server.h"

namespace tavro::app::sharing {

void phones_emit(core::App& app, std::uint64_t session, bool on, const nlohmann::json& phones) {
  (void)app.emitter().emit_all("phones", {{"max", kPhonesMax}, {"on", on}, {"phones", phones}, {"session", session}});
}

void phones_engine_refresh(core::App& app) {
  core::watch_start(app);
  if (!app.state().engine.engine_present() || core::preview_enabled(app)) return;
  if (const auto& restart = app.restart_engine()) restart(app, app.state().settings_in_force());
}

bool phones_stop(core::App& app) {
  if (!phones_server_end(phones_slot(app.state()))) return false;
  core::session_targets_update(app.state().engine, {});
  phones_emit(app, phones_session_current(), false, nlohmann::json::array());
  phones_engine_refresh(app);
  return true;
}

}  // namespace tavro::app::sharing
