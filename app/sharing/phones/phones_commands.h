// The page commands that start, stop and report the phones server: phones_start (with the page words as
// `labels`), phones_stop and phones_status, which the caption window's phones card calls. Their answers are
// the join details (phones_join_json) or, for phones_status while none runs, {"on": false}.
//
//   TAVRO_TRY(phones_commands_add(handlers, {}));
#pragma once

#include <optional>

#include <nlohmann/json.hpp>

#include "core/commands/command_handlers.h"
#include "sharing/phones/phones_start.h"
#include "sharing/phones/phones_state.h"

namespace tavro::app::sharing {

// phones_join_json: {"on": true, "url", "address_url", "fingerprint", "trusted", "phones", "max"} of `info`;
// {"on": false} without one.
nlohmann::json phones_join_json(const std::optional<PhonesJoinInfo>& info);

[[nodiscard]] core::CommandResult phones_start_command(const core::CommandContext& call,
                                                       const PhonesServices& services);
[[nodiscard]] core::CommandResult phones_stop_command(const core::CommandContext& call);
[[nodiscard]] core::CommandResult phones_status_command(const core::CommandContext& call);

// phones_commands_add: gives the three commands their handlers in `handlers`.
[[nodiscard]] Result<void> phones_commands_add(core::CommandHandlers& handlers, PhonesServices services);

}  // namespace tavro::app::sharing
