#include "sharing/nearby/sharing_hooks.h"

#include <memory>

#include "core/app.h"
#include "sharing/nearby/nearby_commands.h"
#include "sharing/nearby/nearby_server.h"

namespace tavro::app::sharing {

void sharing_stop(App& app) {
  // The phones half stops the phones server first; none runs until it is built.
  nearby_stop_and_emit(app);
}

void phones_theme_set(PhonesSlot& slot, std::string_view word) { slot.theme.replace(std::string(word)); }

bool phones_running(const PhonesSlot& slot) { return slot.running.copy() != nullptr; }

SharingHooks program_sharing_hooks() {
  SharingHooks hooks;
  hooks.nearby_stop = [](App& app) { (void)nearby_server_stop(app.state().nearby); };
  // The phones server has no running record to stop until it is built.
  hooks.phones_server_stop = [](App&) {};
  hooks.sharing_stop = &sharing_stop;
  hooks.set_confirmation_input = [](App& app, bool closed) {
    if (const auto running = app.state().nearby.running.copy()) running->server->confirmations_open.store(!closed);
  };
  hooks.cloud_translation = [](App& app, bool on) {
    app.state().nearby.server_translation->store(on);
    app.state().phones.server_translation->store(on);
  };
  hooks.set_theme = [](App& app, std::string_view word) { phones_theme_set(app.state().phones, word); };
  hooks.set_style = [](App& app, const settings::CaptionStyle& style) { nearby_look_set(app.state().nearby, style); };
  hooks.phones_running = [](App& app) { return phones_running(app.state().phones); };
  return hooks;
}

}  // namespace tavro::app::sharing
