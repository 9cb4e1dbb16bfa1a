// The generate requests of the generative-language service, as the Gemini API client and the Vertex AI client
// both send them: the body made from chat turns, the text taken out of an answer, and the types their calls share.
//
//   nlohmann::json body = generate_request_body(messages, thinking_budget_for(model), 300);
//   // {"contents": [{"parts": [{"text": "Hello"}], "role": "user"}],
//   //  "generationConfig": {"maxOutputTokens": 300, "temperature": 0, "thinkingConfig": {"thinkingBudget": 0}},
//   //  "systemInstruction": {"parts": [{"text": "Translate into Korean."}]}}
//   std::string text = answer_text(answer);   // the first candidate's parts, joined
//
// Pure functions; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "translate/model.h"
#include "translate/translation_error.h"

namespace tavro::cloud {

// The two methods of a model: the whole answer, and the answer as server-sent events.
inline constexpr std::string_view kGenerateMethod = "generateContent";
inline constexpr std::string_view kStreamMethod = "streamGenerateContent?alt=sse";

// kMaxAnswerBytes: the largest answer body read whole; a longer one is a failed request.
inline constexpr std::size_t kMaxAnswerBytes = 4 << 20;
// kNoText: the failure of an answer, or a whole stream, without text.
inline constexpr std::string_view kNoText = "no text in the answer";

// GenerateResult: an answer's text, or the failure of the call.
using GenerateResult = std::expected<std::string, translate::TranslationError>;
// PostResult: a generate request answered with 200 and its body read to the end by the caller's sink, or the
// failure of the call.
using PostResult = std::expected<void, translate::TranslationError>;
// BodySink: receives the body of an accepted reply, piece by piece in order, on the calling thread; false stops
// the reading (the sink keeps the reason itself).
using BodySink = std::function<bool(std::string_view piece)>;
// Post: one generate call made with a sink for its reply's body (gemini_post or vertex_post with their
// arguments bound).
using Post = std::function<PostResult(const BodySink& sink)>;

// thinking_budget_for: the thinking budget the name of `model` calls for: none when it contains "lite"
// (case-sensitive), else 0 (no thinking).
std::optional<std::uint32_t> thinking_budget_for(std::string_view model);

// generate_request_body: the body of a generate request:
//   "contents"           the messages that are not system turns, in order: {"parts": [{"text": text}],
//                        "role": "model" for an assistant turn, "user" for a user turn}; texts unchanged
//   "generationConfig"   {"maxOutputTokens": max_tokens, "temperature": 0, and with a budget
//                        "thinkingConfig": {"thinkingBudget": budget}}
//   "systemInstruction"  {"parts": [{"text": the system texts joined by "\n\n"}]}, only when there is one
// Keys are kept in ascending order (nlohmann's objects sort them).
nlohmann::json generate_request_body(std::span<const translate::ChatMessage> messages,
                                     std::optional<std::uint32_t> thinking_budget, std::uint32_t max_tokens);

// answer_text: the text of an answer object: the "text" strings of the first candidate's "content"."parts",
// joined with nothing between them (parts without a string "text" are skipped). Any other shape (no
// "candidates", an empty list, no "content", "parts" not a list) gives "". Everything else is ignored.
std::string answer_text(const nlohmann::json& answer);

// whole_answer: runs `post` with a sink that keeps the body (at most kMaxAnswerBytes), and gives the trimmed
// answer_text of the body read as one JSON text. Failures, all of the request kind with `prefix` before the
// text: the post's own failure (returned unchanged), a body too large ("the reply's body is larger than ...
// bytes"), a body that is not one JSON text (the reader's text), and kNoText.
[[nodiscard]] GenerateResult whole_answer(const Post& post, std::string_view prefix);

}  // namespace tavro::cloud
