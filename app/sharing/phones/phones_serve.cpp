#include "sharing/phones/phones_serve.h"

#include <utility>

#include "base/log.h"
#include "sharing/common/connection_admit.h"

namespace tavro::app::sharing {

std::optional<LimitOutcome> phones_admit(PhonesServer& server, const boost::asio::ip::tcp::endpoint& peer) {
  return connection_admit(server, server.open_connections, peer);
}

void phones_give_back(PhonesServer& server, const boost::asio::ip::tcp::endpoint& peer) {
  connection_give_back(server, server.open_connections, peer);
}

void phones_serve(base::UniqueFd listener, std::shared_ptr<ShareStop> stop, std::shared_ptr<PhonesServer> server,
                  const PhonesConnection& handler, const ThreadStart& spawn) {
  base::Clock& clock = *server->clock;
  while (stop->listening(clock)) {
    auto accepted = accept_waiting(listener);
    if (!accepted || !*accepted) {
      stop->listener_sleep(clock, accepted ? kPhonesAcceptIdle : kPhonesAcceptFailed);
      continue;
    }
    const boost::asio::ip::tcp::endpoint peer = (*accepted)->peer;
    const std::optional<LimitOutcome> outcome = phones_admit(*server, peer);
    if (!outcome) continue;  // closed without a byte as the socket goes
    auto body = [peer, server, handler, limited = *outcome == LimitOutcome::Throttled](base::UniqueFd socket) {
      handler(std::move(socket), peer, server, limited);
      phones_give_back(*server, peer);
    };
    auto started =
        server->connections->start(spawn, {.name = "tavro-phones-connection"}, std::move((*accepted)->socket), body);
    if (!started) {
      // The body never ran: the socket is closed, and the count and the limiter are given back here.
      phones_give_back(*server, peer);
      base::log_line("phones", "a connection was closed: " + started.error().message);
    }
  }
}

}  // namespace tavro::app::sharing
