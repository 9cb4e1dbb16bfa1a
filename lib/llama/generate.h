// Greedy generation of one chat answer on a loaded model, with the prompt cache between requests.
//
// The caller (InProcessModel) holds the model's generation lock around llama_generate and owns the state it
// reads and changes. Only the tail of a prompt that differs from the cached tokens is decoded; the thought
// channel that the chat format opens is closed as soon as it opens, and nothing inside it reaches the answer.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "llama/internal/backend.h"
#include "translate/model.h"

namespace tavro::llama {

// ChatTokens: the model's tokens of the channel markers (one special token each, checked at load).
struct ChatTokens {
  std::int32_t channel_open = -1;   // "<|channel>"
  std::int32_t thought = -1;        // "thought"
  std::int32_t channel_close = -1;  // "<channel|>"
};

// GenerationState: what a model keeps between requests, under its generation lock.
struct GenerationState {
  std::vector<std::int32_t> prompt_cache;  // the tokens whose state the context holds, in order
  bool adapter_off = false;                // the adapter is switched off in the context now
  std::size_t prompt_tokens = 0;           // the last request's prompt length in tokens
  std::size_t reused_tokens = 0;           // of those, how many came from the cache (not decoded again)
};

// GenerationHooks: the caller's side of one request. Each may be empty.
struct GenerationHooks {
  translate::PieceCallback on_piece;  // the prefill, then the answer as it grows
  translate::StopTest should_stop;    // true: stop, no answer
  std::function<bool()> aborted;      // true: the model was aborted since the request began: Stopped
};

// llama_generate: answers `messages` with at most `max_tokens` generated tokens (every decoded token counts,
// thought-channel tokens included). Reads the calling thread's adapter-off flag and switches the adapter to
// match (emptying the cache). Returns the answer (the prefill, then the generated text, "<end_of_turn>"
// removed, trimmed); nullopt when the stop test said stop; Stopped when the abort flag stopped a decode or
// `aborted` said so; Request errors "cannot clear the prompt cache", "cannot change the adapter", "the prompt
// cannot be tokenised", "{n} prompt tokens and {m} to generate do not fit in {context length}", "no logits",
// "llama_decode failed ({code})". After a failed decode the cache and the context are empty. On success,
// when llama.cpp measured generated tokens, `speed` gets their rate in tokens per second.
[[nodiscard]] translate::Generated llama_generate(internal::Backend& backend, const ChatTokens& tokens,
                                                  GenerationState& state,
                                                  std::span<const translate::ChatMessage> messages,
                                                  std::uint32_t max_tokens, const GenerationHooks& hooks,
                                                  std::atomic<float>& speed);

}  // namespace tavro::llama
