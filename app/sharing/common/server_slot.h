// What both sharing servers start and stop by, over their slots in the App's state (NearbySlot and PhonesSlot of
// "sharing/common/sharing_slots.h", which hold a `running` record, the `ending` one still winding down and the
// `connections` that outlive each server): the address a server listens on, its listening socket, its listener
// thread, and the three moves of a slot's running record: the stop (taken out and stopped at once), the end (the
// user's stop: taken out and left to wind down in `ending`) and the displacement of a record that another start
// stored while this one started.
//
//   const AddressChoice chosen = serving_address(app, network, preferred);
//   ServerListener listener = TAVRO_TRY(server_listener_open(*chosen, services.listen));
//   base::Thread thread = listener_thread_start(spawn, "tavro-nearby", [=] { ... });
//   server_place(slot, std::move(running), nearby_server_stop_running);   // a record stored meanwhile is stopped
//   if (server_stop(slot, nearby_server_stop_running)) emit_off();
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "base/child.h"
#include "base/error.h"
#include "base/thread.h"
#include "core/records/guarded.h"
#include "net/connection_threads.h"
#include "platform/network.h"
#include "sharing/common/address_choice.h"

namespace tavro::app::core {
class App;
}

namespace tavro::app::sharing {

// ThreadStart: starts a named thread (base::spawn_thread; tests give one that refuses).
using ThreadStart = std::function<Result<base::Thread>(base::ThreadOptions options, std::function<void()> body)>;
// ListenStart: a listening socket on an address (net::tcp_listen; tests give their own).
using ListenStart = std::function<Result<base::UniqueFd>(const platform::Ipv4& address)>;

// serving_address: with the test seams' address set, that address; else choose_address over `preferred`, the
// network's route address and its private interfaces.
AddressChoice serving_address(const core::App& app, platform::Network& network,
                              const std::optional<platform::Ipv4>& preferred);

// ServerListener: a new server's listening socket, not blocking, and its port.
struct ServerListener {
  base::UniqueFd socket;
  std::uint16_t port = 0;
};

// server_listener_open: a listening socket on `address` made by `listen` (empty: net::tcp_listen), not blocking,
// with the port it got. Fails with the socket's Io error.
[[nodiscard]] Result<ServerListener> server_listener_open(const platform::Ipv4& address, const ListenStart& listen);

// listener_thread_start: `body` on the thread `name` that `spawn` starts; a thread that cannot start ends the
// program (core::fatal), as a server with no listener would serve nothing while it said it ran.
base::Thread listener_thread_start(const ThreadStart& spawn, std::string_view name, std::function<void()> body);

// connections_of: the slot's owner of connection threads `held`, made on first use.
std::shared_ptr<net::ConnectionThreads> connections_of(core::Guarded<std::shared_ptr<net::ConnectionThreads>>& held);

// connections_close: the exit's end of the slot's connections (net::ConnectionThreads::close); later starts are
// refused.
void connections_close(core::Guarded<std::shared_ptr<net::ConnectionThreads>>& held);

// server_stop: ends a server still winding down in the slot's `ending`, then takes the running record out and
// stops it with `stop_running`; true when one ran.
template <class Slot, class StopRunning>
bool server_stop(Slot& slot, StopRunning&& stop_running) {
  slot.ending.replace(nullptr);
  auto running = slot.running.take();
  if (!running) return false;
  stop_running(*running);
  return true;
}

// server_end: the user's stop: takes the running record out, lets `wind_down` begin its end, and keeps it in the
// slot's `ending` (an earlier one still winding down ends as it takes its place); true when one ran.
template <class Slot, class WindDown>
bool server_end(Slot& slot, WindDown&& wind_down) {
  auto running = slot.running.take();
  if (!running) return false;
  wind_down(*running);
  slot.ending.replace(std::move(running));
  return true;
}

// server_place: stores a started server's record in the slot; a record that another start stored meanwhile is
// displaced and stopped with `stop_running`, outside the slot's lock.
template <class Slot, class Running, class StopRunning>
void server_place(Slot& slot, std::shared_ptr<Running> running, StopRunning&& stop_running) {
  slot.running.with([&](std::shared_ptr<Running>& held) noexcept { std::swap(held, running); });
  if (running) stop_running(*running);
}

}  // namespace tavro::app::sharing
