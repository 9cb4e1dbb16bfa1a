#include "sharing/nearby/nearby_server.h"

#include <utility>

#include "base/random.h"
#include "net/connection_gate.h"
#include "net/listener.h"
#include "sharing/nearby/nearby_status.h"

namespace tavro::app::sharing {
namespace {

std::atomic<std::uint64_t> session_counter{0};

}  // namespace

std::uint64_t nearby_session_next() { return session_counter.fetch_add(1) + 1; }
std::uint64_t nearby_session_current() { return session_counter.load(); }

Result<std::string> random_token() { return base::random_hex(16); }

void nearby_serve(base::UniqueFd listener, std::shared_ptr<net::ServeStop> stop, std::shared_ptr<NearbyServer> server,
                  std::function<void(const NearbyStatus&)> on_status, const ConnectionHandler& handler,
                  const ThreadStart& spawn) {
  base::Clock& clock = *server->clock;
  base::SteadyTime last_check = clock.now();
  NearbyStatus last_status;
  const net::ListenerPace pace{
      .idle = kAcceptPoll, .failed = kAcceptPoll, .thread = "tavro-nearby-connection", .log = "nearby", .pass = [&] {
        if (!stop->raised() && clock.now() - last_check >= kStatusEvery) {
          last_check = clock.now();
          status_check(*server, last_status, on_status);
        }
      }};
  const net::ConnectionGate gate{
      .admit = [server](const net::Peer& peer,
                        bool ending) { return net::connection_admit(*server, server->open, peer, ending); },
      .give_back =
          [server](const net::Peer& peer, const net::Admission& admitted) {
            net::connection_give_back(*server, server->open, peer, admitted);
          }};
  net::serve_connections(
      listener, *stop, clock, pace, gate,
      [server, handler](base::UniqueFd socket, const net::Peer& peer, bool throttled) {
        handler(std::move(socket), peer, server, throttled);
      },
      net::connections_start(server->connections, spawn));
}

bool nearby_server_stop(NearbySlot& slot) { return server_stop(slot, nearby_server_stop_running); }

bool nearby_server_end(NearbySlot& slot) {
  return server_end(slot, [](NearbyRunning& running) {
    nearby_records_drop(running);
    running.stop->wind_down(running.server->clock->now() + net::kEndNotice);
  });
}

void nearby_server_stop_running(NearbyRunning& running) {
  nearby_records_drop(running);
  running.stop->raise();
  running.listener.join();
  // Its channel closed with the records, the worker ends once the clip it makes is done.
  running.voice_worker.join();
}

void nearby_records_drop(NearbyRunning& running) {
  NearbyServer& server = *running.server;
  server.running.store(false);
  // The voice worker's channel closes now, whoever still holds the record: the worker ends once it has spoken.
  running.voice.reset();
  server.confirmations.replace({});
  server.meeting_room.replace({});
  if (server.talk) {
    server.talk->room.replace({});
    server.talk->listeners.replace({});
  }
  server.viewers.replace({});
}

void nearby_look_set(NearbySlot& slot, const settings::CaptionStyle& look) {
  slot.look.replace(look);
  if (const std::shared_ptr<NearbyRunning> running = slot.running.copy()) running->server->look.replace(look);
}

settings::CaptionStyle nearby_look(const NearbySlot& slot) { return slot.look.copy().value_or(kDefaultLook); }

std::optional<platform::Ipv4> nearby_remembered_address(const NearbySlot& slot) {
  return slot.remembered_address.copy();
}

}  // namespace tavro::app::sharing
