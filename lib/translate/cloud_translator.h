// The cloud translator as the translation library sees it: an optional remote model that a line may go to
// before the device. Which pairs may go to it is the route table's (boost_routes.h).
//
// The client itself (its keys, tokens and requests) is the cloud library's; this library only asks it for
// answers through CloudTranslator.
//
//   if (backend.cloud && (!backend.routes || boost_route_allows(*backend.routes, pack.id))) {
//     auto answer = cloud_translate_stream(*backend.cloud, messages, 300, on_text);
//     if (!answer) log(answer.error().display());    // the device answers instead
//   }
//
// A CloudTranslator is called from the translating threads; its implementations are safe to call from
// several at once.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"
#include "translate/model.h"

namespace tavro::translate {

// CloudError: a failed cloud request, in the words of the cloud library's client.
struct CloudError {
  std::string text;

  // display: `text` as it is; the backend's failure log keeps it.
  const std::string& display() const { return text; }

  friend bool operator==(const CloudError&, const CloudError&) = default;
};

using CloudResult = std::expected<std::string, CloudError>;

// to_error: `error` as a tavro::Error carrying its text: Unavailable, since the device can answer instead.
Error to_error(const CloudError& error);

// CloudTranslator: one cloud translation client.
class CloudTranslator {
 public:
  virtual ~CloudTranslator() = default;

  // through_token_source: true when the client works with short-lived tokens of the maker's service, false
  // when it uses the user's own key.
  virtual bool through_token_source() const = 0;

  // generate: one generate request with at most `max_tokens` tokens: the answer text or the cloud error.
  [[nodiscard]] virtual CloudResult generate(std::span<const ChatMessage> messages, std::int32_t max_tokens) = 0;

  // generate_stream: as generate, its pieces passed to `on_text` (never empty) as they arrive; the whole
  // answer at the end.
  [[nodiscard]] virtual CloudResult generate_stream(std::span<const ChatMessage> messages, std::int32_t max_tokens,
                                                    const PieceCallback& on_text) = 0;
};

// cloud_translate: translator.generate.
[[nodiscard]] CloudResult cloud_translate(CloudTranslator& translator, std::span<const ChatMessage> messages,
                                          std::int32_t max_tokens);

// cloud_translate_stream: translator.generate_stream; an empty `on_text` receives nothing.
[[nodiscard]] CloudResult cloud_translate_stream(CloudTranslator& translator, std::span<const ChatMessage> messages,
                                                 std::int32_t max_tokens, const PieceCallback& on_text);

}  // namespace tavro::translate
