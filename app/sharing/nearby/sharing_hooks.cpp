#include "sharing/nearby/sharing_hooks.h"

#include <memory>

#include "core/app.h"
#include "privacy/personal.h"
#include "sharing/common/server_slot.h"
#include "sharing/common/sharing_slots.h"
#include "sharing/connected/connection.h"
#include "sharing/nearby/nearby_commands.h"
#include "sharing/nearby/nearby_server.h"
#include "sharing/nearby/room_feed.h"
#include "sharing/phones/phones_event.h"
#include "sharing/phones/phones_feed.h"
#include "sharing/phones/phones_server.h"
#include "sharing/phones/trusted/trusted_thread.h"

namespace tavro::app::sharing {

void sharing_stop(core::App& app) {
  (void)phones_stop(app);
  nearby_stop_and_emit(app);
}

void phones_theme_set(PhonesSlot& slot, std::string_view word) { slot.theme->replace(std::string(word)); }

bool phones_running(const PhonesSlot& slot) { return slot.running.copy() != nullptr; }

void nearby_remask(core::App& app) {
  NearbySlot& slot = nearby_slot(app.state());
  confirmations_forget(slot);
  // Turning masking off shows only what is said from then on unmasked: nothing kept is unmasked.
  if (app.state().settings_in_force().mask_personal) nearby_room_remask(slot, &privacy::personal_mask);
}

core::SharingHooks program_sharing_hooks() {
  core::SharingHooks hooks;
  hooks.nearby_stop = [](core::App& app) {
    (void)nearby_server_stop(nearby_slot(app.state()));
    connections_close(nearby_slot(app.state()).connections);
  };
  hooks.phones_server_stop = [](core::App& app) {
    (void)phones_server_stop(phones_slot(app.state()));
    connections_close(phones_slot(app.state()).connections);
    trusted_work_close(app);
  };
  hooks.sharing_stop = &sharing_stop;
  hooks.set_confirmation_input = [](core::App& app, bool closed) {
    set_confirmation_input(nearby_slot(app.state()), closed);
  };
  hooks.phones_room_apply = [](core::App& app, nlohmann::json& payload, bool mask) {
    phones_room_apply(phones_slot(app.state()), payload, mask);
  };
  hooks.nearby_room_apply = [](core::App& app, const nlohmann::json& payload) {
    nearby_room_apply(nearby_slot(app.state()), payload);
  };
  hooks.confirmation_retranslating = [](core::App& app, std::uint64_t id) {
    confirmation_retranslating(nearby_slot(app.state()), id);
  };
  hooks.disconnect_computer = [](core::App& app) { connection_stop(app, StopMode::Notice); };
  hooks.connection_meeting_end = [](core::App& app) { connection_stop(app, StopMode::MeetingEnd); };
  hooks.phones_running = [](core::App& app) { return phones_running(phones_slot(app.state())); };
  hooks.nearby_running = [](core::App& app) { return nearby_slot(app.state()).running.copy() != nullptr; };
  hooks.trusted_renewal_start = [](core::App& app) { sharing::trusted_renewal_start(app); };
  return hooks;
}

}  // namespace tavro::app::sharing
