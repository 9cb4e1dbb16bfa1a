#include "sharing/nearby/sharing_hooks.h"

#include <memory>

#include "core/app.h"
#include "sharing/nearby/nearby_commands.h"
#include "sharing/nearby/nearby_server.h"

namespace tavro::app::sharing {

void sharing_stop(core::App& app) {
  // The phones half stops the phones server first; none runs until it is built.
  nearby_stop_and_emit(app);
}

void phones_theme_set(core::PhonesSlot& slot, std::string_view word) { slot.theme.replace(std::string(word)); }

bool phones_running(const core::PhonesSlot& slot) { return slot.running.copy() != nullptr; }

core::SharingHooks program_sharing_hooks() {
  core::SharingHooks hooks;
  hooks.nearby_stop = [](core::App& app) { (void)nearby_server_stop(app.state().nearby); };
  // The phones server has no running record to stop until it is built.
  hooks.phones_server_stop = [](core::App&) {};
  hooks.sharing_stop = &sharing_stop;
  hooks.set_confirmation_input = [](core::App& app, bool closed) {
    if (const auto running = app.state().nearby.running.copy()) running->server->confirmations_open.store(!closed);
  };
  hooks.cloud_translation = [](core::App& app, bool on) {
    app.state().nearby.server_translation->store(on);
    app.state().phones.server_translation->store(on);
  };
  hooks.set_theme = [](core::App& app, std::string_view word) { phones_theme_set(app.state().phones, word); };
  hooks.set_style = [](core::App& app, const settings::CaptionStyle& style) {
    nearby_look_set(app.state().nearby, style);
  };
  hooks.phones_running = [](core::App& app) { return phones_running(app.state().phones); };
  return hooks;
}

}  // namespace tavro::app::sharing
