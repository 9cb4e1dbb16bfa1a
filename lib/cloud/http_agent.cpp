#include "cloud/http_agent.h"

#include "cloud/internal/curl_exchange.h"

namespace tavro::cloud {

HttpAgent::HttpAgent(AgentOptions options, base::Clock& clock)
    : state_(internal::agent_state_new(std::move(options), clock)) {}

}  // namespace tavro::cloud
