// The privacy section's page command: `privacy_check` answers what the program's own processes hold open,
// {"connections": [own_connection_json...], "error": null or the socket table's error text}. The page asks
// every 2 s while the settings window shows it.
#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

#include "core/commands/command_handlers.h"
#include "platform/processes.h"
#include "platform/tcp_connections.h"

namespace tavro::app::privacy {

// privacy_check_answer: the command's answer for the processes of `self`; a table that cannot be read gives
// an empty list and the error's text.
nlohmann::json privacy_check_answer(platform::Processes& processes, platform::TcpConnections& table,
                                    std::uint32_t self);

// privacy_check_command: privacy_check_answer over the system's tables for this process.
[[nodiscard]] core::CommandResult privacy_check_command(const core::CommandContext& call);

// privacy_commands_add: gives `privacy_check` its handler in `handlers`.
[[nodiscard]] Result<void> privacy_commands_add(core::CommandHandlers& handlers);

}  // namespace tavro::app::privacy
