#include "cloud/http_agent.h"

#include "cloud/internal/curl_exchange.h"

namespace tavro::cloud {

HttpAgent::HttpAgent(AgentOptions options, base::Clock& clock)
    : state_(internal::agent_state_new(std::move(options), clock)) {}

const AgentOptions& HttpAgent::options() const { return internal::agent_state_options(*state_); }

std::size_t HttpAgent::idle_connections() const { return internal::agent_state_idle(*state_); }

}  // namespace tavro::cloud
