#include "privacy/privacy_commands.h"

#include "privacy/connections/own_connections.h"

namespace tavro::app::privacy {

nlohmann::json privacy_check_answer(platform::Processes& processes, platform::TcpConnections& table,
                                    std::uint32_t self) {
  auto list = own_connections(processes, table, self);
  nlohmann::json connections = nlohmann::json::array();
  if (!list) return {{"connections", connections}, {"error", list.error().message}};
  for (const OwnConnection& connection : *list) connections.push_back(own_connection_json(connection));
  return {{"connections", connections}, {"error", nullptr}};
}

}  // namespace tavro::app::privacy
