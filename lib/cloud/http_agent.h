// The HTTP agent: one HTTPS client with a pool of reusable connections, through which the cloud clients make
// their JSON requests. Copies share the pool, so a series of requests from any copy reuses one TLS connection
// instead of paying for a handshake each time. Its settings are fixed when it is built; a setting left unset
// keeps the HTTP client's default.
//
//   tavro::cloud::HttpAgent agent({.connect_timeout = 3s, .response_timeout = 8s, .total_timeout = 15s,
//                                  .error_statuses_fail = false});
//   auto request = cloud_request(agent, HttpMethod::Post, url);   // see cloud_request.h
//
// The agent speaks https only, follows no redirect, uses no proxy and no compression, and trusts only its
// roots. It may be used from several threads at once: each exchange takes a connection of the pool for
// itself and gives it back when it ends.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "base/clock.h"
#include "cloud/trust_roots.h"

namespace tavro::cloud {

struct AgentOptions {
  std::optional<base::Duration> connect_timeout;   // TCP and TLS; unset: the client's 300 s
  std::optional<base::Duration> response_timeout;  // from the start until the reply's head is in; unset: none
  std::optional<base::Duration> total_timeout;     // the whole exchange, the body included; unset: none
  bool error_statuses_fail = true;                 // statuses from 400 up fail with HttpError Status, their body unread
  std::size_t pool_size = 4;                       // connections kept open between exchanges
  TrustRoots roots = TrustRoots::built_in();
};

namespace internal {
struct AgentState;
}

// HttpAgent: the agent. Copies share its pool and its settings. `clock` times the response head's rule (the
// other time-outs are the client's own, in real time); it must outlive every copy.
class HttpAgent {
 public:
  explicit HttpAgent(AgentOptions options = {}, base::Clock& clock = base::system_clock());

  const std::shared_ptr<internal::AgentState>& state() const { return state_; }

 private:
  std::shared_ptr<internal::AgentState> state_;
};

}  // namespace tavro::cloud
