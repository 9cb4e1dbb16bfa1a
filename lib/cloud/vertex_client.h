// The client of the models on Vertex AI, for a user without a key of their own: each request goes to the
// address a grant of the token source names, with the grant's token as its bearer, and the body of the Gemini
// client with the grant's labels.
//
//   VertexClient client = vertex_client_new({}, token_source_new(service, TokenPurpose::Translation));
//   auto text = vertex_generate(client, messages, 300);
//   if (!text) log(text.error().display());   // "translation request: vertex: HTTP 503"
//
// Grants are kept in a cache that every copy of the client shares: one is used until `refresh_margin` before
// it expires (its arrival on the client's clock, advanced by its lifetime), then the next call fetches another.
// The fetch happens under the cache's lock, so callers that arrive meanwhile wait and use the grant it stores.
// A grant without an endpoint, or with one that is not an https address (the token would travel in clear or to
// a host it was not made for), is refused, nothing sent and the cache left empty.
//
// vertex_post makes at most three requests: after a 401 the refused token is forgotten and a forced fetch
// gives the next request its new token at once (once per call); after 429, 500, 502, 503 or 504 the request is
// repeated once with the same grant, 800 ms later on the client's clock. A missing reply ends the call at once.
// Failures are of the request kind and read "vertex: " and a text (the token source's pass through unchanged):
//   "vertex: the token names no endpoint"       the grant has no endpoint, or an empty one
//   "vertex: the token's endpoint is not https"  an endpoint that does not parse or is not https
//   "vertex: " + the HTTP client's text          no reply
//   "vertex: HTTP {status}"                      a refused status after the rules above (a second 401 too,
//                                                which leaves the cache empty)
//   "vertex: " + the JSON reader's text, "vertex: no text in the answer"    vertex_generate
// A streamed answer (read_sse_text over vertex_post) fails with the reader's texts, without "vertex: ". No text
// holds a token.
//
// Any thread may call any copy. The cache's lock is the only lock: it is not held while a model request runs.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "base/clock.h"
#include "cloud/generate_content.h"
#include "cloud/http_agent.h"
#include "cloud/token_source.h"
#include "cloud/trust_roots.h"
#include "translate/model.h"

namespace tavro::cloud {

struct VertexConfig {
  base::Duration connect_timeout = std::chrono::seconds(3);
  base::Duration response_timeout = std::chrono::seconds(8);  // until the reply's head is in
  base::Duration total_timeout = std::chrono::seconds(15);    // the whole exchange, the body read included
  base::Duration refresh_margin = std::chrono::seconds(30);
  TrustRoots roots = TrustRoots::built_in();
};

namespace internal {
struct TokenCache;
}

// VertexClient: the agent, the token source and the token cache, all shared by its copies, and the config.
class VertexClient {
 public:
  const VertexConfig& config() const { return config_; }
  const HttpAgent& agent() const { return agent_; }
  base::Clock& clock() const { return *clock_; }

 private:
  friend VertexClient vertex_client_new(VertexConfig config, std::shared_ptr<TokenSource> source, base::Clock& clock);
  friend TokenResult vertex_token(const VertexClient& client, bool force);
  friend void vertex_forget(const VertexClient& client, std::string_view token);
  VertexClient(VertexConfig config, std::shared_ptr<TokenSource> source, base::Clock& clock);

  VertexConfig config_;
  HttpAgent agent_;
  std::shared_ptr<TokenSource> source_;
  std::shared_ptr<internal::TokenCache> cache_;
  base::Clock* clock_;
};

// vertex_client_new: a client with an empty cache; `source` is not asked yet. `clock` (monotonic; it must
// outlive every copy) times the grants, the pause and the agent's wait for a reply's head.
VertexClient vertex_client_new(VertexConfig config, std::shared_ptr<TokenSource> source,
                               base::Clock& clock = base::system_clock());

// vertex_token: the cached grant while it is good for `refresh_margin` more and `force` is false; otherwise the
// cache is emptied and the source asked (under the cache's lock), and a usable grant stored and returned. Fails
// with the source's failure, or the endpoint texts above; the cache then stays empty.
[[nodiscard]] TokenResult vertex_token(const VertexClient& client, bool force);

// vertex_forget: empties the cache when the cached grant's token is `token`, byte for byte.
void vertex_forget(const VertexClient& client, std::string_view token);

// vertex_post: one call of `method` (kGenerateMethod or kStreamMethod) with the rules above; the body of the
// 200 reply goes to `sink`. A body that breaks off after the 200 is a read failure of the stream: the client's
// text alone, not repeated.
[[nodiscard]] PostResult vertex_post(const VertexClient& client, std::string_view method,
                                     std::span<const translate::ChatMessage> messages, std::uint32_t max_tokens,
                                     const BodySink& sink);

// vertex_generate: vertex_post with kGenerateMethod, the answer read whole: its trimmed text (every failure of
// the reading "vertex: " and its text).
[[nodiscard]] GenerateResult vertex_generate(const VertexClient& client,
                                             std::span<const translate::ChatMessage> messages,
                                             std::uint32_t max_tokens);

}  // namespace tavro::cloud
