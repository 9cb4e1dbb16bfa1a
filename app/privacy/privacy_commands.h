// The connections part of the privacy section's page command (`privacy_check`, app/os/privacy.h): what the
// program's own processes hold open, {"connections": [own_connection_json...], "error": null or the socket
// table's error text}.
#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

#include "platform/processes.h"
#include "platform/tcp_connections.h"

namespace tavro::app::privacy {

// privacy_check_answer: the command's answer for the processes of `self`; a table that cannot be read gives
// an empty list and the error's text.
nlohmann::json privacy_check_answer(platform::Processes& processes, platform::TcpConnections& table,
                                    std::uint32_t self);

}  // namespace tavro::app::privacy
