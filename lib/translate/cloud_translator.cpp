#include "translate/cloud_translator.h"

namespace tavro::translate {

Error to_error(const CloudError& error) { return Error{ErrorKind::Unavailable, error.display()}; }

CloudResult cloud_translate(CloudTranslator& translator, std::span<const ChatMessage> messages,
                            std::int32_t max_tokens) {
  return translator.generate(messages, max_tokens);
}

CloudResult cloud_translate_stream(CloudTranslator& translator, std::span<const ChatMessage> messages,
                                   std::int32_t max_tokens, const PieceCallback& on_text) {
  if (!on_text) return translator.generate_stream(messages, max_tokens, [](std::string_view) {});
  return translator.generate_stream(messages, max_tokens, on_text);
}

}  // namespace tavro::translate
