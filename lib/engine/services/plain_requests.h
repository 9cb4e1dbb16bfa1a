// Plain model requests: what the engine asks the local model besides captions (live notes, answers to
// questions, a reply for the user, a speaker's own name). A plain request is one instruction (the system turn)
// and one request text (the user turn), answered by the model that translates but without its translation
// adapter: each request function switches the calling thread's adapter-off flag on for the request and puts
// back what it found, on every path.
//
//   auto reply = reply_helper_request(translator, "네, 금요일까지 보낼게요", recent_lines);   // 300 tokens
//   PlainOutcome notes = ask_plain_model_yielding(translator, prompt, lines, 700, [&] { return stopping(); });
//   if (notes && !*notes) retry_later();                 // stopped: a caption needed the engine
//
// Every request runs on the translator's device engine, never in the cloud, and blocks the calling thread
// until the model has answered, the request was abandoned, or it failed. Other threads' requests keep the
// adapter: the flag is per thread.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/retranslation.h"
#include "translate/glossary/glossary.h"
#include "translate/model.h"
#include "translate/packs/language_pack.h"
#include "translate/requests/engine_backend.h"
#include "translate/translation_error.h"
#include "translate/translator.h"

namespace tavro::engine {

// kReplyTokens: the token limit of a reply request.
inline constexpr std::int32_t kReplyTokens = 300;

// The reply request's texts.
inline constexpr std::string_view kReplyRecentLabel = "Recent meeting lines (context only): ";
inline constexpr std::string_view kReplyMessageLabel = "My message: ";

// PlainOutcome: the answer text; nullopt when the request was stopped (no answer this time, not a failure);
// or the engine's error, unchanged.
using PlainOutcome = std::expected<std::optional<std::string>, translate::TranslationError>;

// StopCheck: asked before a request starts, while it waits for its turn and between streamed pieces; true
// stops it.
using StopCheck = translate::StopTest;

// ModelFunction: a model called directly, outside the engine's queue: instruction, request text and token
// limit in; the answer text or an error text out.
using ModelFunction =
    std::function<ModelAnswer(std::string_view instruction, std::string_view request, std::int32_t max_tokens)>;

// plain_request_messages: [instruction as the system turn, request as the user turn], both copied.
std::vector<translate::ChatMessage> plain_request_messages(std::string_view instruction, std::string_view request);

// ask_plain_model: the plain request through `chat` (an ordinary turn, the answer whole) on the translator's
// device engine: the answer text or the engine's error. Never stopped.
[[nodiscard]] translate::TextResult ask_plain_model(translate::Translator& translator, std::string_view instruction,
                                                    std::string_view request, std::int32_t max_tokens);

// ask_plain_model_streamed: through `chat_streaming_plain` (an ordinary turn, streamed only so that `stop` is
// asked between pieces): the whole answer, stopped when `stop` said so, or the engine's error.
[[nodiscard]] PlainOutcome ask_plain_model_streamed(translate::Translator& translator, std::string_view instruction,
                                                    std::string_view request, std::int32_t max_tokens,
                                                    const StopCheck& stop);

// ask_plain_model_yielding: through `chat_streaming` (a streaming turn): also stopped as soon as another
// request waits for the engine, so that a caption never waits behind it.
[[nodiscard]] PlainOutcome ask_plain_model_yielding(translate::Translator& translator, std::string_view instruction,
                                                    std::string_view request, std::int32_t max_tokens,
                                                    const StopCheck& stop);

// ask_plain_model_function: the plain request through device_model_request (device_model_request.h), unless
// `stop` (may be empty) answers true first (then `model` is not called and the outcome is stopped). Its answer
// comes back trimmed of white space at both ends; its error text as a Request failure with that text.
[[nodiscard]] PlainOutcome ask_plain_model_function(const ModelFunction& model, std::string_view instruction,
                                                    std::string_view request, std::int32_t max_tokens,
                                                    const StopCheck& stop);

// reply_request_text: "My message: {message}" when `recent_lines` is empty or white space only, else
// "Recent meeting lines (context only): {recent_lines}\n\nMy message: {message}" with the lines exactly as
// given (their padding kept).
std::string reply_request_text(std::string_view message, std::string_view recent_lines);

// reply_helper_request: the user's `message` (in the pack's target language) rewritten by the model as one
// or two spoken sentences in the meeting's language: ask_plain_model with the pack's reply prompt,
// reply_request_text and kReplyTokens.
[[nodiscard]] translate::TextResult reply_helper_request(translate::Translator& translator, std::string_view message,
                                                         std::string_view recent_lines);

// translation_request_messages: the two turns of a translation of `line` after `context` (earlier lines as
// one text, may be empty), system first, as translation_messages_build gives them.
std::vector<translate::ChatMessage> translation_request_messages(const translate::Translator& translator,
                                                                 std::string_view context, std::string_view line);

// translation_request_messages: the same for a pack and a glossary alone (no tone, no condensed captions),
// as the listeners' translations build them.
std::vector<translate::ChatMessage> translation_request_messages(const translate::LanguagePack& pack,
                                                                 const translate::Glossary& glossary,
                                                                 std::string_view context, std::string_view line);

}  // namespace tavro::engine
