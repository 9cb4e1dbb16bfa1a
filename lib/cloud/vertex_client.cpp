/*
 * Posts chat messages to the model address that a token grant names, and keeps that grant in a
 * cache until shortly before it expires. vertex_post and vertex_generate both go through post,
 * which takes a grant from vertex_token, builds a request from it and makes attempts until one is
 * final. A 401 drops the grant and fetches another, and a status worth retrying is repeated after
 * a pause, each at most once per call. The cache has its own mutex, which is also held while a
 * grant is fetched.
 */
#include "cloud/vertex_client.h"

#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "cloud/cloud_request.h"
#include "cloud/cloud_url.h"
#include "cloud/internal/generate_attempt.h"
#include "cloud/stream.h"

namespace tavro::cloud {

using internal::GenerateAttempt;
using translate::TranslationError;

namespace internal {

// `held` is read and written only under `mutex`. It is empty before the first fetch, after a
// failed one and after vertex_forget.
struct TokenCache {
  struct Held {
    VertexToken grant;
    base::SteadyTime expiry;
  };
  std::mutex mutex;
  std::optional<Held> held;
};

}  // namespace internal

namespace {

std::unexpected<TranslationError> vertex_failure(std::string_view text) {
  return std::unexpected(TranslationError::request("vertex: " + std::string(text)));
}

// The grant's model address: its endpoint without the "/" at its end, ":" and the method.
std::string model_address(const VertexToken& grant, std::string_view method) {
  // Needs a grant with an endpoint, which vertex_token makes sure of. For example, "a/m//" and the
  // method "x" give "a/m:x".
  std::string_view endpoint = *grant.endpoint;
  while (endpoint.ends_with('/')) endpoint.remove_suffix(1);
  return std::string(endpoint) + ":" + std::string(method);
}

// Unset and Off differ: without a word from the grant the model's name decides, while Off gives no
// budget whatever the model is.
std::optional<std::uint32_t> thinking_budget(const VertexToken& grant) {
  switch (grant.thinking.kind) {
    case GrantThinking::Kind::Unset: return thinking_budget_for(grant.model);
    case GrantThinking::Kind::Off: return std::nullopt;
    case GrantThinking::Kind::Budget: return grant.thinking.budget;
  }
  return std::nullopt;
}

// Built anew for every attempt, because the token, the address and the budget may all change with
// a renewed grant.
CloudRequest model_request(const VertexClient& client, const VertexToken& grant, std::string_view method,
                           std::span<const translate::ChatMessage> messages, std::uint32_t max_tokens) {
  CloudRequest request = cloud_request(client.agent(), HttpMethod::Post, model_address(grant, method));
  request_header(request, "authorization", "Bearer " + grant.token);
  nlohmann::json body = generate_request_body(messages, thinking_budget(grant), max_tokens);
  // Absent leaves the labels out; an empty identifier is still a value and is sent.
  if (grant.safety_identifier) body["labels"] = {{"safety_identifier", *grant.safety_identifier}};
  request_json(request, body);
  return request;
}

// post: vertex_post, with `body_prefix` before the text of a body that breaks off after the 200.
PostResult post(const VertexClient& client, std::string_view method, std::span<const translate::ChatMessage> messages,
                std::uint32_t max_tokens, const BodySink& sink, std::string_view body_prefix) {
  TokenResult grant = vertex_token(client, false);
  if (!grant) return std::unexpected(std::move(grant.error()));
  // Two separate flags bound the loop to three attempts: a 401 may be followed by a 503 and then
  // by one last try, whose result is final.
  bool renewed = false;
  bool repeated = false;
  for (;;) {
    GenerateAttempt outcome =
        internal::generate_attempt(model_request(client, *grant, method, messages, max_tokens), sink);
    switch (outcome.outcome) {
      case GenerateAttempt::Outcome::Accepted: return {};
      // Not repeated, since the sink may already have been given the start of the answer and would
      // get it twice.
      case GenerateAttempt::Outcome::BodyFailed:
        return std::unexpected(TranslationError::request(std::string(body_prefix) + outcome.text));
      case GenerateAttempt::Outcome::NoResponse: return vertex_failure(outcome.text);
      case GenerateAttempt::Outcome::Refused: break;
    }
    if (outcome.status == 401) {
      // Dropped before the check below, so that even when this call gives up the next one does not
      // start with the refused token.
      vertex_forget(client, grant->token);
      if (renewed) return vertex_failure("HTTP 401");
      grant = vertex_token(client, true);
      if (!grant) return std::unexpected(std::move(grant.error()));
      renewed = true;
      continue;
    }
    if (internal::is_retry_status(outcome.status) && !repeated) {
      repeated = true;
      client.clock().sleep_for(internal::kRetryPause);
      continue;
    }
    return vertex_failure("HTTP " + std::to_string(outcome.status));
  }
}

}  // namespace

// Members are initialised in the order of their declaration, and agent_ reads config_, so config_
// must be declared first. Error statuses are not failures for the agent because post has to see
// them to tell a 401 from the rest. The clock is kept by address and must outlive the client.
VertexClient::VertexClient(VertexConfig config, std::shared_ptr<TokenSource> source, base::Clock& clock)
    : config_(std::move(config)),
      agent_(AgentOptions{.connect_timeout = config_.connect_timeout,
                          .response_timeout = config_.response_timeout,
                          .total_timeout = config_.total_timeout,
                          .error_statuses_fail = false,
                          .roots = config_.roots},
             clock),
      source_(std::move(source)),
      cache_(std::make_shared<internal::TokenCache>()),
      clock_(&clock) {}

VertexClient vertex_client_new(VertexConfig config, std::shared_ptr<TokenSource> source, base::Clock& clock) {
  return VertexClient(std::move(config), std::move(source), clock);
}

TokenResult vertex_token(const VertexClient& client, bool force) {
  internal::TokenCache& cache = *client.cache_;
  // Held through the fetch as well, so callers that arrive meanwhile wait and can then use the new
  // grant.
  std::lock_guard lock(cache.mutex);
  const base::SteadyTime now = client.clock().now();
  // With a margin of 60 s and an expiry at 3600 s, the grant is reused at 3539 s and replaced from
  // 3540 s on. A grant that lives no longer than the margin is fetched again on each call.
  if (!force && cache.held && base::deadline_after(now, client.config().refresh_margin) < cache.held->expiry) {
    return cache.held->grant;
  }
  // Emptied before the fetch, so a failure or a refused endpoint leaves no old grant behind.
  cache.held.reset();
  TokenResult grant = client.source_->fetch();
  if (!grant) return grant;
  // These checks come before the grant is stored, so a cached grant has an https endpoint that
  // model_address can use.
  if (!grant->endpoint || grant->endpoint->empty()) return vertex_failure("the token names no endpoint");
  if (auto address = cloud_url_parse(*grant->endpoint); !address || address->scheme != "https") {
    return vertex_failure("the token's endpoint is not https");
  }
  // The grant's lifetime counts from its arrival.
  cache.held = internal::TokenCache::Held{*grant, stream_expiry(client.clock().now(), grant->lifetime)};
  return grant;
}

void vertex_forget(const VertexClient& client, std::string_view token) {
  internal::TokenCache& cache = *client.cache_;
  std::lock_guard lock(cache.mutex);
  // Compares the token first, so a late 401 for an old token does not throw away a newer grant.
  if (cache.held && cache.held->grant.token == token) cache.held.reset();
}

PostResult vertex_post(const VertexClient& client, std::string_view method,
                       std::span<const translate::ChatMessage> messages, std::uint32_t max_tokens,
                       const BodySink& sink) {
  return post(client, method, messages, max_tokens, sink, "");
}

GenerateResult vertex_generate(const VertexClient& client, std::span<const translate::ChatMessage> messages,
                               std::uint32_t max_tokens) {
  // A body that breaks off gets the "vertex: " prefix here, whereas vertex_post passes its text on
  // without one.
  return whole_answer(
      [&](const BodySink& sink) { return post(client, kGenerateMethod, messages, max_tokens, sink, "vertex: "); },
      "vertex: ");
}

}  // namespace tavro::cloud
