// The client of the Gemini API with the user's own key: chat turns in, one generate request out (at most two
// attempts), the answer's text back, whole or as server-sent events.
//
//   auto client = gemini_client_new({.api_key = std::string(base::trim_white_space(key)),
//                                    .base_url = gemini_base_url(settings.override_address)});
//   if (!client) return report(client.error().display());   // "translation server: no API key"
//   auto text = gemini_generate(*client, client->settings().model, messages, 300);
//   if (!text) log(text.error().display());                  // "translation request: HTTP 503"
//
// A call posts to "{base_url}/v1beta/models/{model}:{method}" with the key in the header "x-goog-api-key" and
// the body of generate_request_body (the thinking budget chosen by the model's name). It makes at most two
// attempts, 800 ms apart on the client's clock: a missing reply (no connection, TLS, a time-out before the
// head) or a status 429, 500, 502, 503 or 504 leads to the second; 200 ends the call well; any other status
// (401, 403, 501, ...) ends it at once. Failures are of the request kind: the HTTP client's text, "HTTP
// {status}", the JSON reader's text, "no text in the answer", or a failure of the reply's body (for a stream
// see event_stream.h). No text holds the key: it travels only in its header.
//
// The client is not changed once made; copies share its agent and pool, and any thread may call any copy. Each
// call blocks its thread, the pause included.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "cloud/generate_content.h"
#include "cloud/http_agent.h"
#include "cloud/trust_roots.h"
#include "translate/model.h"
#include "translate/translation_error.h"

namespace tavro::cloud {

// The service's address, scheme and host with no "/" after them, and the models of translation and of the
// stronger retranslation.
inline constexpr std::string_view kGeminiBaseUrl = "https://generativelanguage.googleapis.com";
inline constexpr std::string_view kGeminiModel = "gemini-flash-lite-latest";
inline constexpr std::string_view kGeminiRetranslateModel = "gemini-flash-latest";

struct GeminiSettings {
  std::string api_key;  // as it is sent; the caller trims it
  std::string base_url = std::string(kGeminiBaseUrl);
  std::string model = std::string(kGeminiModel);
  // The stronger model of retranslation, which the client never uses itself; none when cloud refinement is off.
  std::optional<std::string> retranslate_model = std::string(kGeminiRetranslateModel);
  base::Duration connect_timeout = std::chrono::seconds(3);
  base::Duration response_timeout = std::chrono::seconds(8);  // until the reply's head is in
  base::Duration total_timeout = std::chrono::seconds(15);    // the whole exchange, the body read included
  TrustRoots roots = TrustRoots::built_in();
};

// gemini_base_url: the service address for a configuration's address override: kGeminiBaseUrl when the
// override is blank, else the override trimmed of white space with every "/" at its end removed.
std::string gemini_base_url(std::string_view override_address);

// GeminiClient: the settings and the agent (its three time-outs, error statuses delivered as replies).
class GeminiClient {
 public:
  const GeminiSettings& settings() const { return settings_; }
  // retranslate_model: the stronger model the engine's retranslation asks, or none.
  const std::optional<std::string>& retranslate_model() const { return settings_.retranslate_model; }
  const HttpAgent& agent() const { return agent_; }
  base::Clock& clock() const { return *clock_; }

 private:
  friend std::expected<GeminiClient, translate::TranslationError> gemini_client_new(GeminiSettings settings,
                                                                                    base::Clock& clock);
  GeminiClient(GeminiSettings settings, base::Clock& clock);

  GeminiSettings settings_;
  HttpAgent agent_;
  base::Clock* clock_;
};

// gemini_client_new: the client of `settings`; `clock` (which must outlive every copy) times the pause between
// attempts and the agent's wait for a reply's head. Fails with the server kind, nothing sent:
//   "no API key"                        the key is blank (nothing but white space)
//   "the service address is not valid"  the base address does not parse (cloud_url.h)
//   "the service address is not https"  so that the key never travels in clear
[[nodiscard]] std::expected<GeminiClient, translate::TranslationError> gemini_client_new(
    GeminiSettings settings, base::Clock& clock = base::system_clock());

// gemini_post: one call of `method` (kGenerateMethod or kStreamMethod) on `model` with the attempts above;
// the body of the 200 reply goes to `sink`. Fails with the request kind: the last attempt's text, or the text
// of a body that broke off after the 200 (not repeated).
[[nodiscard]] PostResult gemini_post(const GeminiClient& client, std::string_view model, std::string_view method,
                                     std::span<const translate::ChatMessage> messages, std::uint32_t max_tokens,
                                     const BodySink& sink);

// gemini_generate: gemini_post with kGenerateMethod, the answer read whole (whole_answer): its trimmed text.
[[nodiscard]] GenerateResult gemini_generate(const GeminiClient& client, std::string_view model,
                                             std::span<const translate::ChatMessage> messages,
                                             std::uint32_t max_tokens);

}  // namespace tavro::cloud
