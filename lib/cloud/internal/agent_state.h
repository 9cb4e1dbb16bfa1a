// The HTTP agent's shared state: its settings and its pool of libcurl handles. Only the exchange
// (curl_exchange.cpp) and the tests' view of the pool read it.
#pragma once

#include <mutex>
#include <vector>

#include <curl/curl.h>

#include "base/clock.h"
#include "cloud/http_agent.h"

namespace tavro::cloud::internal {

struct AgentState {
  AgentOptions options;
  base::Clock* clock = nullptr;
  mutable std::mutex mutex;
  std::vector<CURL*> idle;  // handles with the connections they keep open

  AgentState() = default;
  AgentState(const AgentState&) = delete;
  AgentState& operator=(const AgentState&) = delete;
  ~AgentState() {
    for (CURL* handle : idle) curl_easy_cleanup(handle);
  }
};

}  // namespace tavro::cloud::internal
