#include "sharing/phones/phones_commands.h"

#include <memory>
#include <utility>

#include "core/app.h"
#include "sharing/common/sharing_slots.h"
#include "sharing/phones/app_link.h"
#include "sharing/phones/phones_event.h"
#include "sharing/phones/phones_status.h"

namespace tavro::app::sharing {

core::CommandResult phones_start_command(const core::CommandContext& call, const PhonesServices& services) {
  PhoneTexts texts = TAVRO_TRY(phone_texts_arg(call.args));
  return phones_status_json(TAVRO_TRY(phones_start(call.app, std::move(texts), services)));
}

core::CommandResult phones_stop_command(const core::CommandContext& call) {
  (void)phones_stop(call.app);
  return nullptr;
}

core::CommandResult phones_status_command(const core::CommandContext& call) {
  return phones_status(phones_slot(call.state()));
}

core::CommandResult phones_remove_command(const core::CommandContext& call) {
  return phones_remove(phones_slot(call.state()), call.args.u32("number"));
}

core::CommandResult phones_copy_app_link_command(const core::CommandContext& call) {
  return TAVRO_TRY(phones_copy_app_link(call.app, call.args.flag("byAddress")));
}

Result<void> phones_commands_add(core::CommandHandlers& handlers, PhonesServices services) {
  const auto shared = std::make_shared<const PhonesServices>(std::move(services));
  TAVRO_TRY(handlers.add(
      {"phones_start", [shared](const core::CommandContext& call) { return phones_start_command(call, *shared); }}));
  TAVRO_TRY(handlers.add({"phones_stop", &phones_stop_command}));
  TAVRO_TRY(handlers.add({"phones_status", &phones_status_command}));
  TAVRO_TRY(handlers.add({"phones_remove", &phones_remove_command}));
  return handlers.add({"phones_copy_app_link", &phones_copy_app_link_command});
}

}  // namespace tavro::app::sharing
