#include "llama/chat_prompt.h"

#include "base/unicode.h"

namespace tavro::llama {

namespace {

using translate::ChatMessage;
using translate::ChatRole;

// The visible text of an earlier answer: of each part that a channel close ends, only what comes before a
// channel open.
std::string without_thoughts(std::string_view text) {
  std::string kept;
  for (std::size_t at = 0;;) {
    const std::size_t close = text.find(kChannelClose, at);
    const std::string_view part =
        text.substr(at, close == std::string_view::npos ? std::string_view::npos : close - at);
    kept += part.substr(0, part.find(kChannelOpen));
    if (close == std::string_view::npos) break;
    at = close + kChannelClose.size();
  }
  return std::string(base::trim_white_space(kept));
}

void append_turn(std::string& prompt, std::string_view who, std::string_view text) {
  prompt += kTurnOpen;
  prompt += who;
  prompt += '\n';
  prompt += text;
  prompt += kTurnClose;
  prompt += '\n';
}

}  // namespace

std::string chat_prompt_build(std::span<const ChatMessage> messages) {
  const bool has_prefill = !messages.empty() && messages.back().role == ChatRole::Assistant;
  const auto turns = has_prefill ? messages.first(messages.size() - 1) : messages;
  std::string prompt;
  for (const ChatMessage& message : turns) {
    switch (message.role) {
      case ChatRole::System: append_turn(prompt, "system", base::trim_white_space(message.text)); break;
      case ChatRole::User: append_turn(prompt, "user", base::trim_white_space(message.text)); break;
      case ChatRole::Assistant: append_turn(prompt, "model", without_thoughts(message.text)); break;
    }
  }
  prompt += kTurnOpen;
  prompt += "model\n";
  if (has_prefill) {
    prompt += kChannelOpen;
    prompt += kThought;
    prompt += '\n';
    prompt += kChannelClose;
    prompt += messages.back().text;
  }
  return prompt;
}

}  // namespace tavro::llama
