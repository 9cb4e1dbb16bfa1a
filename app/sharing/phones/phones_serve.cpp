#include "sharing/phones/phones_serve.h"

#include <utility>

#include "base/log.h"
#include "sharing/nearby/address_choice.h"

namespace tavro::app::sharing {

std::optional<LimitOutcome> phones_admit(PhonesServer& server, const boost::asio::ip::tcp::endpoint& peer) {
  if (!client_allowed(peer.address())) return std::nullopt;
  LimitOutcome outcome = LimitOutcome::Refused;
  {
    std::lock_guard lock(server.limiter_lock);
    outcome = rate_limit_check(server.limiter, peer, server.clock->now());
  }
  if (outcome == LimitOutcome::Refused) return std::nullopt;
  if (server.open_connections.fetch_add(1) >= server.max_open) {
    phones_give_back(server, peer);
    return std::nullopt;
  }
  return outcome;
}

void phones_give_back(PhonesServer& server, const boost::asio::ip::tcp::endpoint& peer) {
  server.open_connections.fetch_sub(1);
  std::lock_guard lock(server.limiter_lock);
  client_release(server.limiter, peer);
}

void phones_serve(base::UniqueFd listener, std::shared_ptr<ShareStop> stop, std::shared_ptr<PhonesServer> server,
                  const PhonesConnection& handler, const ThreadStart& spawn) {
  base::Clock& clock = *server->clock;
  while (!stop->raised()) {
    auto accepted = accept_waiting(listener);
    if (!accepted || !*accepted) {
      stop->sleep(clock, accepted ? kPhonesAcceptIdle : kPhonesAcceptFailed);
      continue;
    }
    const boost::asio::ip::tcp::endpoint peer = (*accepted)->peer;
    const std::optional<LimitOutcome> outcome = phones_admit(*server, peer);
    if (!outcome) continue;  // closed without a byte as the socket goes
    auto body = [socket = std::make_shared<base::UniqueFd>(std::move((*accepted)->socket)), peer, server, handler,
                 limited = *outcome == LimitOutcome::Throttled]() mutable {
      handler(std::move(*socket), peer, server, limited);
      phones_give_back(*server, peer);
    };
    auto thread = spawn({.name = "tavro-phones-connection"}, std::move(body));
    if (thread) {
      thread->detach();
    } else {
      // The body never ran: the socket closes with it, and the count and the limiter are given back here.
      phones_give_back(*server, peer);
      base::log_line("phones", "a connection was closed: " + thread.error().message);
    }
  }
}

}  // namespace tavro::app::sharing
