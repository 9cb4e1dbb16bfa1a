// The session's cloud translator, over either of two clients: the Gemini API with the user's key, or Vertex AI
// with the grants of the token source; and the short word the engine logs for a cloud failure. Which client a
// session gets is its cloud set-up's choice.
//
//   backend.cloud = std::make_shared<ClientTranslator>(std::move(*client));   // a GeminiClient
//   auto text = translate::cloud_translate_stream(*backend.cloud, messages, 300, show);   // "streamGenerateContent"
//   if (!text) log(cloud_failure_word(text.error().display()));                           // "http-503"
//
// generate is gemini_generate on the client's own model, or vertex_generate; generate_stream posts
// kStreamMethod (gemini_post on the client's own model, or vertex_post) and reads it with read_sse_text. A limit
// below 0 is 0. A failure is the client's, unchanged: the CloudError's text is its display ("translation
// request: HTTP 503"). Copies share their client's agent and, for Vertex, the token cache; any thread may call
// any of them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "cloud/gemini_client.h"
#include "cloud/vertex_client.h"
#include "translate/cloud_translator.h"

namespace tavro::cloud {

// ClientTranslator: the session's cloud translator, over one of the two clients.
class ClientTranslator final : public translate::CloudTranslator {
 public:
  using Client = std::variant<GeminiClient, VertexClient>;

  explicit ClientTranslator(Client client) : client_(std::move(client)) {}

  const Client& client() const { return client_; }

  // through_token_source: true for the Vertex client.
  bool through_token_source() const override;
  [[nodiscard]] translate::CloudResult generate(std::span<const translate::ChatMessage> messages,
                                                std::int32_t max_tokens) override;
  [[nodiscard]] translate::CloudResult generate_stream(std::span<const translate::ChatMessage> messages,
                                                       std::int32_t max_tokens,
                                                       const translate::PieceCallback& on_text) override;

 private:
  Client client_;
};

// cloud_failure_word: a short word for a cloud failure's text as the engine shows it. Plain, case-sensitive
// searches, in this order:
//   "http-{digits}"        the ASCII digits that open the stretch after the first "HTTP " (up to the next
//                          "HTTP "); "token-http-{digits}" when the text holds kTokenSourceMarker
//   "token"                the text holds kTokenSourceMarker
//   "timeout"              it holds "timeout", "timed out", "in time" or "too long"
//   "closed"               it holds "closed"
//   "network"              anything else
std::string cloud_failure_word(std::string_view text);

}  // namespace tavro::cloud
