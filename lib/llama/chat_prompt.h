// The chat format of the in-process model: turn markers, and a thought channel that is kept empty.
//
//   chat_prompt_build({{"Be brief.", ChatRole::System}, {"Hi", ChatRole::User}})
//   == "<|turn>system\nBe brief.<turn|>\n<|turn>user\nHi<turn|>\n<|turn>model\n"
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "translate/model.h"

namespace tavro::llama {

// The marker texts; each is one special token of the model.
inline constexpr std::string_view kTurnOpen = "<|turn>";
inline constexpr std::string_view kTurnClose = "<turn|>";
inline constexpr std::string_view kChannelOpen = "<|channel>";
inline constexpr std::string_view kChannelClose = "<channel|>";
inline constexpr std::string_view kThought = "thought";

// chat_prompt_build: the prompt text of `messages`. Each system and user turn is written with its text
// trimmed of white space; an assistant turn is written without the thought-channel parts of its text, so an
// earlier answer's thoughts never re-enter the prompt. The prompt ends by opening the model's turn. A trailing
// assistant message is the prefill: it is written after an empty thought channel, unchanged, for the model to
// continue.
std::string chat_prompt_build(std::span<const translate::ChatMessage> messages);

}  // namespace tavro::llama
