// The HTTP agent's inside: its pool of libcurl handles and one exchange over it. curl_exchange.cpp is the one
// file that calls libcurl; its failures become HttpError values there.
#pragma once

#include <memory>
#include <span>

#include "base/clock.h"
#include "cloud/cloud_request.h"
#include "cloud/http_agent.h"
#include "cloud/http_error.h"

namespace tavro::cloud::internal {

// agent_state_new: the shared state of a new agent: its settings and an empty pool.
std::shared_ptr<AgentState> agent_state_new(AgentOptions options, base::Clock& clock);

// curl_exchange: one exchange of `request` (whose address and headers were checked) with `headers` in place of
// its own, the reply handed to `reader`, as request_stream describes.
[[nodiscard]] HttpResult<ReplyHead> curl_exchange(AgentState& agent, const CloudRequest& request,
                                                  std::span<const HttpHeader> headers, const ReplyReader& reader);

}  // namespace tavro::cloud::internal
