// For tests: what an HTTP agent was built with and what its pool holds now.
#pragma once

#include <cstddef>
#include <mutex>

#include "cloud/http_agent.h"
#include "cloud/internal/agent_state.h"

namespace tavro::cloud::testing {

// agent_options: the settings the agent was built with.
inline const AgentOptions& agent_options(const HttpAgent& agent) { return agent.state()->options; }

// idle_connections: the connections the agent's pool keeps open now.
inline std::size_t idle_connections(const HttpAgent& agent) {
  std::lock_guard lock(agent.state()->mutex);
  return agent.state()->idle.size();
}

}  // namespace tavro::cloud::testing
