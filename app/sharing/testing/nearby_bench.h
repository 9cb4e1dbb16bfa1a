// NearbyBench: an App over the test fakes with a fake network, whose shares listen on 127.0.0.1 whatever
// address they chose (tests bind nothing else), and the `nearby` events the windows got.
//
//   NearbyBench bench;
//   bench.network.set_interfaces({{"wlan0", platform::Ipv4{10, 0, 0, 7}, true}});
//   auto started = bench.start();
//   EXPECT_EQ(bench.events().back()["on"], true);
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/commands/dispatch.h"
#include "core/testing/test_app.h"
#include "platform/fake/fake_network.h"
#include "platform/fake/fake_system_voices.h"
#include "settings/record.h"
#include "sharing/common/server_slot.h"
#include "sharing/common/sharing_slots.h"
#include "sharing/nearby/nearby_commands.h"
#include "sharing/nearby/nearby_start.h"

namespace tavro::app::sharing::testing {

struct NearbyBench {
  NearbyBench() {
    network.set_interfaces({{"wlan0", platform::Ipv4{10, 0, 0, 7}, true}});
    services.network = &network;
    services.listen = [](const platform::Ipv4&) { return net::tcp_listen({127, 0, 0, 1}); };
    services.talk_voices.system = voices;
  }
  // The connections a test left open (a probe accepted while a share wound down) end here, the nearby share's and
  // the phones server's, as at the program's exit, before the App and its clock that their threads read go.
  ~NearbyBench() {
    if (!made) return;
    connections_close(nearby_slot(made->state()).connections);
    connections_close(phones_slot(made->state()).connections);
  }
  NearbyBench(const NearbyBench&) = delete;
  NearbyBench& operator=(const NearbyBench&) = delete;

  core::App& app() {
    if (!made) made = &t.make_with(settings);
    return *made;
  }

  Result<NearbyStarted> start(std::optional<std::string> address = std::nullopt) {
    return nearby_start(app(), PageTexts{}, address, services);
  }

  // call: the command `name` with `args` through the dispatcher and the nearby handlers over `services`;
  // its reply (these commands answer at once).
  Result<nlohmann::json> call(const std::string& name, const nlohmann::json& args = nlohmann::json::object()) {
    core::CommandHandlers handlers;
    if (auto added = nearby_commands_add(handlers, services); !added) return std::unexpected(added.error());
    std::optional<Result<nlohmann::json>> got;
    core::InvokeReply reply(name, [&got](Result<nlohmann::json> answer) { got = std::move(answer); });
    if (!core::dispatch_command(app(), core::InvokeCall{name, core::CallArguments{args}, "captions", reply},
                                handlers) ||
        !got) {
      return fail(ErrorKind::Internal, "no reply");
    }
    return *got;
  }

  // events: the payloads of the `nearby` events sent to every window, oldest first.
  std::vector<nlohmann::json> events() const {
    std::vector<nlohmann::json> out;
    for (const auto& sent : t.emitter.sent()) {
      if (sent.event == "nearby" && sent.target == "*") out.push_back(sent.payload);
    }
    return out;
  }

  // port: the running share's port, read from its address; 0 while off.
  std::uint16_t port() {
    const auto running = nearby_slot(app().state()).running.copy();
    if (!running) return 0;
    const auto colon = running->url.rfind(':');
    return static_cast<std::uint16_t>(std::stoi(running->url.substr(colon + 1)));
  }

  app::core::testing::TestApp t;
  settings::Settings settings = settings::settings_default();
  platform::FakeNetwork network;
  // voices: the system voices a talk asks (none at first: a talk reads nothing aloud).
  std::shared_ptr<platform::FakeSystemVoices> voices = std::make_shared<platform::FakeSystemVoices>();
  NearbyServices services;
  core::App* made = nullptr;
};

}  // namespace tavro::app::sharing::testing
