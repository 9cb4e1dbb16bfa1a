#include "sharing/phones/phones_commands.h"

#include <memory>
#include <utility>

#include "core/app.h"
#include "sharing/phones/phones_event.h"

namespace tavro::app::sharing {

nlohmann::json phones_join_json(const std::optional<PhonesJoinInfo>& info) {
  if (!info) return {{"on", false}};
  return {{"on", true},
          {"url", info->link},
          {"address_url", info->base_link},
          {"fingerprint", info->fingerprint},
          {"trusted", info->state},
          {"phones", info->phones},
          {"max", kPhonesMax}};
}

core::CommandResult phones_start_command(const core::CommandContext& call, const PhonesServices& services) {
  PhoneTexts texts = TAVRO_TRY(phone_texts_arg(call.args));
  return phones_join_json(TAVRO_TRY(phones_start(call.app, std::move(texts), services)));
}

core::CommandResult phones_stop_command(const core::CommandContext& call) {
  (void)phones_stop_and_emit(call.app);
  return nullptr;
}

core::CommandResult phones_status_command(const core::CommandContext& call) {
  return phones_join_json(phones_join_info(call.state().phones));
}

Result<void> phones_commands_add(core::CommandHandlers& handlers, PhonesServices services) {
  const auto shared = std::make_shared<const PhonesServices>(std::move(services));
  TAVRO_TRY(handlers.add(
      {"phones_start", [shared](const core::CommandContext& call) { return phones_start_command(call, *shared); }}));
  TAVRO_TRY(handlers.add({"phones_stop", &phones_stop_command}));
  return handlers.add({"phones_status", &phones_status_command});
}

}  // namespace tavro::app::sharing
