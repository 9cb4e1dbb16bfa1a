// The body of a chat-completion request to the llama.cpp server, and the cleaning of its answers.
//
//   std::string body = chat_body(messages, 300, /*stream=*/false, /*adapter_off=*/false);
//   // {
//   //   "chat_template_kwargs": {
//   //     "enable_thinking": false
//   //   },
//   //   "max_tokens": 300,
//   //   "messages": [ { "content": "...", "role": "system" }, ... ],
//   //   "temperature": 0
//   // }
//
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "translate/model.h"

namespace tavro::translate {

// chat_role_name: "system", "user" or "assistant".
std::string_view chat_role_name(ChatRole role);

// chat_messages_json: the messages in order, each an object {"content": text (unchanged), "role": name}.
nlohmann::json chat_messages_json(std::span<const ChatMessage> messages);

// chat_body: the request body, keys in byte order at every level: "chat_template_kwargs" {"enable_thinking":
// false}; "lora" [{"id": 0, "scale": 0.0}] only when `adapter_off` (the adapter off for this request);
// "max_tokens" (a negative limit is sent as 0); "messages"; "stream": true only when `stream`; "temperature"
// 0. Written with two-space indentation, one member or element per line, no line break at the end.
std::string chat_body(std::span<const ChatMessage> messages, std::int32_t max_tokens, bool stream, bool adapter_off);

// strip_end_of_turn: `text` without any "<end_of_turn>", removed left to right without overlap.
std::string strip_end_of_turn(std::string_view text);

}  // namespace tavro::translate
