/*
 * Builds the JSON text of a chat request and removes end marks from answers. chat_body() puts the
 * messages in through chat_messages_json(), which takes its role names from chat_role_name().
 * Optional members are left out rather than sent as false.
 */
#include "translate/server/chat_body.h"

#include <algorithm>

#include "base/json.h"

namespace tavro::translate {

std::string_view chat_role_name(ChatRole role) {
  switch (role) {
    case ChatRole::System: return "system";
    case ChatRole::User: return "user";
    case ChatRole::Assistant: return "assistant";
  }
  // Reached only by a value outside the enumerators.
  return "user";
}

nlohmann::json chat_messages_json(std::span<const ChatMessage> messages) {
  nlohmann::json list = nlohmann::json::array();
  for (const ChatMessage& message : messages) {
    list.push_back({{"content", message.text}, {"role", std::string(chat_role_name(message.role))}});
  }
  return list;
}

std::string chat_body(std::span<const ChatMessage> messages, std::int32_t max_tokens, bool stream, bool adapter_off) {
  // nlohmann's objects keep their keys sorted by bytes, which is the order the body needs.
  nlohmann::json body = nlohmann::json::object();
  body["chat_template_kwargs"] = {{"enable_thinking", false}};
  if (adapter_off) {
    const nlohmann::json off = nlohmann::json::object({{"id", 0}, {"scale", 0.0}});
    body["lora"] = nlohmann::json::array({off});
  }
  // Raised to 0 before the cast, which would turn -5 into 4294967291.
  body["max_tokens"] = static_cast<std::uint32_t>(std::max<std::int32_t>(max_tokens, 0));
  body["messages"] = chat_messages_json(messages);
  if (stream) body["stream"] = true;
  body["temperature"] = 0;
  return base::dump_json(body, 2);
}

std::string strip_end_of_turn(std::string_view text) {
  constexpr std::string_view kMark = "<end_of_turn>";
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0;;) {
    const std::size_t found = text.find(kMark, at);
    // For "a<end_of_turn>b" this appends "a", goes on at 1 + 13 = 14 and appends "b". With no mark
    // left, `found` is npos and the oversized count makes substr take the rest.
    out.append(text.substr(at, found - at));
    if (found == std::string_view::npos) break;
    at = found + kMark.size();
  }
  return out;
}

}  // namespace tavro::translate
