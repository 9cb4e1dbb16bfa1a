/*
 * Sends a chat request through whichever client the variant holds and turns the outcome into a
 * CloudResult. Both generate calls clamp the limit first, then try GeminiClient and otherwise take
 * the VertexClient. cloud_failure_word works on the failure's text alone.
 */
#include "cloud/cloud_translators.h"

#include <algorithm>

#include "cloud/event_stream.h"
#include "cloud/token_source.h"

namespace tavro::cloud {

using translate::ChatMessage;
using translate::CloudError;
using translate::CloudResult;

namespace {

// The clamp comes before the cast: -5 cast directly would become 4,294,967,291.
std::uint32_t token_limit(std::int32_t max_tokens) { return static_cast<std::uint32_t>(std::max(max_tokens, 0)); }

CloudResult cloud_result(GenerateResult text) {
  if (!text) return std::unexpected(CloudError{text.error().display()});
  return std::move(*text);
}

}  // namespace

bool ClientTranslator::through_token_source() const { return std::holds_alternative<VertexClient>(client_); }

CloudResult ClientTranslator::generate(std::span<const ChatMessage> messages, std::int32_t max_tokens) {
  const std::uint32_t limit = token_limit(max_tokens);
  if (const auto* gemini = std::get_if<GeminiClient>(&client_)) {
    return cloud_result(gemini_generate(*gemini, gemini->settings().model, messages, limit));
  }
  return cloud_result(vertex_generate(std::get<VertexClient>(client_), messages, limit));
}

CloudResult ClientTranslator::generate_stream(std::span<const ChatMessage> messages, std::int32_t max_tokens,
                                              const translate::PieceCallback& on_text) {
  const std::uint32_t limit = token_limit(max_tokens);
  // read_sse_text makes the request through this callable and supplies the sink, so the stream is
  // parsed the same way for both clients.
  const auto post = [&](const BodySink& sink) {
    if (const auto* gemini = std::get_if<GeminiClient>(&client_)) {
      return gemini_post(*gemini, gemini->settings().model, kStreamMethod, messages, limit, sink);
    }
    return vertex_post(std::get<VertexClient>(client_), kStreamMethod, messages, limit, sink);
  };
  return cloud_result(read_sse_text(post, on_text));
}

std::string cloud_failure_word(std::string_view text) {
  const bool token = text.find(kTokenSourceMarker) != std::string_view::npos;
  if (const std::size_t at = text.find("HTTP "); at != std::string_view::npos) {
    const std::string_view rest = text.substr(at + 5);
    std::string digits;
    // Without a second "HTTP ", find gives npos and substr keeps the whole rest. Digits must come
    // first: "HTTP 503" gives 503, while "HTTP busy" gives none and falls through to the words
    // below.
    for (char c : rest.substr(0, rest.find("HTTP "))) {
      if (c < '0' || c > '9') break;
      digits += c;
    }
    if (!digits.empty()) return (token ? "token-http-" : "http-") + digits;
  }
  if (token) return "token";
  for (std::string_view slow : {"timeout", "timed out", "in time", "too long"}) {
    if (text.find(slow) != std::string_view::npos) return "timeout";
  }
  if (text.find("closed") != std::string_view::npos) return "closed";
  return "network";
}

}  // namespace tavro::cloud
