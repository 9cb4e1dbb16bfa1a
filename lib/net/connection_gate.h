// What a LAN server's listener decides for each accepted connection before a byte is read: the peer filter, the
// per-address limiter (under the server's limiter lock) and the cap of connections served at once; and the
// giving back once a served connection ends. `Server` holds `limiter_lock`, `limiter`, `max_open` and
// `clock`; `open` is its count of connections being served.
//
//   std::optional<LimitOutcome> outcome = connection_admit(server, server.open, peer);   // none: close it
//   ...; connection_give_back(server, server.open, peer);                               // after serving it
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

#include <boost/asio/ip/tcp.hpp>

#include "net/peer_check.h"
#include "net/rate_limit.h"

namespace tavro::net {

// connection_give_back: the connection leaves `open` and its address's open request in the limiter.
template <class Server>
void connection_give_back(Server& server, std::atomic<std::uint32_t>& open,
                          const boost::asio::ip::tcp::endpoint& peer) {
  open.fetch_sub(1);
  std::lock_guard lock(server.limiter_lock);
  client_release(server.limiter, peer);
}

// connection_admit: client_allowed, then the limiter at the server's clock's now, then the cap: Allowed or
// Throttled when the connection is served (counted in `open` and open in the limiter); none when it is closed
// unread, nothing left counted.
template <class Server>
std::optional<LimitOutcome> connection_admit(Server& server, std::atomic<std::uint32_t>& open,
                                             const boost::asio::ip::tcp::endpoint& peer) {
  if (!client_allowed(peer.address())) return std::nullopt;
  LimitOutcome outcome = LimitOutcome::Refused;
  {
    std::lock_guard lock(server.limiter_lock);
    outcome = rate_limit_check(server.limiter, peer, server.clock->now());
  }
  if (outcome == LimitOutcome::Refused) return std::nullopt;
  if (open.fetch_add(1) >= server.max_open) {
    connection_give_back(server, open, peer);
    return std::nullopt;
  }
  return outcome;
}

}  // namespace tavro::net
