#include "privacy/privacy_commands.h"

#include "platform/linux/proc_processes.h"
#include "platform/linux/proc_tcp_connections.h"
#include "platform/process_watch.h"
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

core::CommandResult privacy_check_command(const core::CommandContext&) {
  auto processes = platform::linux_processes();
  auto table = platform::linux_tcp_connections();
  return privacy_check_answer(*processes, *table, platform::own_pid());
}

Result<void> privacy_commands_add(core::CommandHandlers& handlers) {
  return handlers.add({"privacy_check", &privacy_check_command});
}

}  // namespace tavro::app::privacy
