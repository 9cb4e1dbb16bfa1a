#include "sharing/nearby/nearby_commands.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "core/app.h"
#include "core/engine_slot/session_operations.h"
#include "sharing/common/sharing_slots.h"
#include "sharing/nearby/confirmation_commands.h"
#include "sharing/nearby/nearby_event.h"
#include "sharing/nearby/nearby_status.h"
#include "sharing/nearby/share_code.h"
#include "sharing/phones/phones_state.h"

namespace tavro::app::sharing {
namespace {

nlohmann::json share_code_value(const std::string& url) {
  const std::optional<std::string> svg = share_code_svg(url);
  return svg ? nlohmann::json(*svg) : nlohmann::json(nullptr);
}

}  // namespace

nlohmann::json network_rows(const std::vector<NamedAddress>& interfaces, const std::optional<platform::Ipv4>& chosen) {
  std::vector<NamedAddress> ordered = interfaces;
  std::ranges::stable_partition(ordered, [&](const NamedAddress& entry) { return entry.address == chosen; });
  nlohmann::json rows = nlohmann::json::array();
  for (const NamedAddress& entry : ordered) {
    rows.push_back(
        {{"chosen", entry.address == chosen}, {"interface", entry.name}, {"ip", platform::ipv4_text(entry.address)}});
  }
  return rows;
}

void nearby_stop_and_emit(core::App& app) {
  // Only the pairs the phones still ask for stay (none while no phones server runs).
  core::session_targets_update(app.state().engine, phones_list(phones_slot(app.state())));
  if (nearby_server_end(nearby_slot(app.state()))) nearby_emit_off(app);
}

core::CommandResult nearby_start_command(const core::CommandContext& call, const NearbyServices& services) {
  PageTexts labels = TAVRO_TRY(page_texts_arg(call.args));
  const NearbyStarted started =
      TAVRO_TRY(nearby_start(call.app, std::move(labels), call.args.optional_text("address"), services));
  nlohmann::json answer = nearby_status_payload({}, started.mode);
  answer["qr"] = share_code_value(started.url);
  answer["url"] = started.url;
  return answer;
}

core::CommandResult nearby_stop_command(const core::CommandContext& call) {
  nearby_stop_and_emit(call.app);
  return nullptr;
}

core::CommandResult nearby_status_command(const core::CommandContext& call) {
  const std::optional<NearbyState> state = nearby_state(nearby_slot(call.state()));
  if (!state) return nlohmann::json{{"on", false}};
  nlohmann::json answer = nearby_status_payload(state->status, ShareMode{.talk = state->talk, .max = state->max});
  answer["on"] = true;
  answer["qr"] = share_code_value(state->url);
  answer["url"] = state->url;
  return answer;
}

core::CommandResult nearby_networks_command(const core::CommandContext& call, const NearbyServices& services) {
  platform::Network& network = nearby_network(services);
  const std::vector<NamedAddress> interfaces = private_interfaces(network);
  const AddressChoice chosen =
      choose_address(nearby_remembered_address(nearby_slot(call.state())), network.route_address(), interfaces);
  return network_rows(interfaces, chosen ? std::optional(*chosen) : std::nullopt);
}

Result<void> nearby_commands_add(core::CommandHandlers& handlers, NearbyServices services) {
  const auto shared = std::make_shared<const NearbyServices>(std::move(services));
  TAVRO_TRY(handlers.add(
      {"nearby_start", [shared](const core::CommandContext& call) { return nearby_start_command(call, *shared); }}));
  TAVRO_TRY(handlers.add({"nearby_stop", &nearby_stop_command}));
  TAVRO_TRY(handlers.add({"nearby_status", &nearby_status_command}));
  TAVRO_TRY(handlers.add({"nearby_networks", [shared](const core::CommandContext& call) {
                            return nearby_networks_command(call, *shared);
                          }}));
  return confirmation_commands_add(handlers);
}

}  // namespace tavro::app::sharing
