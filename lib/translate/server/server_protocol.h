// Requests to the llama.cpp server child over loopback HTTP: chat answers, whole or streamed, and whether the
// server is alive and its request loop turns.
//
// Chat requests POST "/v1/chat/completions" with the per-run key ("Authorization: Bearer ...") and the body of
// "translate/server/chat_body.h". Until the model has answered one non-streamed request they use the configuration's
// first-request time-out, afterwards the handle's current time-out, which each later answer adapts.
//
//   auto answer = server_chat(*server, messages, 300);
//   if (!answer) return std::unexpected(answer.error());   // "translation request: HTTP 500: {...}"
//   if (answer->cut_by_length) mark_incomplete();          // the token limit ended it
//   show(answer->text);
//
//   auto draft = server_chat_stream(*server, messages, 120, [&] { return caption_waiting(); });
//   if (draft && !*draft) gave_way();                      // the stop test ended it
//
//   if (server_health_check(*server).kind == HealthReport::Kind::Unresponsive) restart();
//
// When the handle holds a `worker` (the model runs in this process), the request operations hand the request
// to in_process_chat ("translate/server/in_process_chat.h") and pass its result on: its pieces reach
// server_chat_to_sink's `on_piece` as they come, a request that ended without an answer is Stopped for
// server_chat and server_chat_to_sink (nullopt for server_chat_stream), cut_by_length is false, and
// server_state answers in_process_model_get's refusal; server_health_check then reports Answering, not busy.
//
// Error texts never carry the request's messages, and at most a short excerpt of an answer. Any thread; a
// request blocks its thread until the answer is complete, its time-out passes or its stop test says stop.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/clock.h"
#include "translate/model.h"
#include "translate/server/server_handle.h"
#include "translate/translation_error.h"

namespace tavro::translate {

// ChatAnswer: a complete answer: its text (without "<end_of_turn>", trimmed), and whether the token limit
// ended it (the server's finish_reason "length"): such a text may stop mid-sentence.
struct ChatAnswer {
  std::string text;
  bool cut_by_length = false;

  friend bool operator==(const ChatAnswer&, const ChatAnswer&) = default;
};

using ChatResult = std::expected<ChatAnswer, TranslationError>;
// StreamResult: the answer; nullopt when the stop test ended the request; or the error.
using StreamResult = std::expected<std::optional<ChatAnswer>, TranslationError>;

// HealthReport: what server_health_check found, in this order of severity.
struct HealthReport {
  enum class Kind {
    Down,          // server_state failed: `error`
    Unresponsive,  // "/slots" got no answer: `text` is "its request loop does not answer: {client's error}"
    Answering,     // the server answers; `busy` when a slot was still processing at the end of the wait
    Unreadable,    // "/slots" answered with a status other than 200 or a body that is not a JSON array
  };
  Kind kind = Kind::Answering;
  std::optional<TranslationError> error;
  std::string text;
  bool busy = false;
};

// chat_request_timeout: the whole-request time-out of a chat request now: the current time-out once `warm`,
// else first_request_timeout.
std::chrono::nanoseconds chat_request_timeout(const ServerHandle& handle);
// health_timeout / slots_timeout: the current time-out clamped to [10 s, 30 s] for "/health" in server_state
// and to [2 s, 30 s] for each "/slots" request.
std::chrono::nanoseconds health_timeout(const ServerHandle& handle);
std::chrono::nanoseconds slots_timeout(const ServerHandle& handle);

// answer_excerpt: `answer` as compact JSON cut to at most 160 bytes (at a character boundary, "…" added when
// cut), for error texts: an answer holds meeting text, which logs must not fill with.
std::string answer_excerpt(const nlohmann::json& answer);

// server_chat: one non-streamed request; the adapter is off when the handle's adapter_loaded and the calling
// thread's request flag are both set. A 200 answer sets `warm`, adapts the time-outs when `warm` was already
// set (by the time since the request left, on `clock`), and stores a finite positive
// timings.predicted_per_second in tokens_per_second. Returns the text at choices[0].message.content. Fails
// with Request: the HTTP client's error text (no connection, time-out); the JSON reader's sentence for a body
// that is not JSON; "no content in {excerpt}" for a 200 answer without that text; "HTTP {status}: {excerpt}"
// for another status (with the JSON reader's sentence in place of the excerpt when that body is not JSON).
[[nodiscard]] ChatResult server_chat(ServerHandle& handle, std::span<const ChatMessage> messages,
                                     std::int32_t max_tokens, base::Clock& clock = base::system_clock());

// server_chat_stream: one streamed request (server-sent events). `should_cancel` (may be empty) is asked
// before the request and before each line; when it says stop the result is nullopt. Never sets `warm`, adapts
// the time-outs nor stores a speed. Returns the pieces joined, without "<end_of_turn>", trimmed (possibly
// empty). Fails with Request: the client's error text; "HTTP {status}" (the body is not read); "the answer
// stream broke off before its end" when the body ends without "[DONE]" (the server died); "an answer line is
// not valid UTF-8"; the JSON reader's sentence for an event that is not JSON; or a bound of
// internal::AnswerStream.
[[nodiscard]] StreamResult server_chat_stream(ServerHandle& handle, std::span<const ChatMessage> messages,
                                              std::int32_t max_tokens, const StopTest& should_cancel);

// server_chat_to_sink: server_chat, then the whole answer's text to `on_piece` once (not on failure).
[[nodiscard]] ChatResult server_chat_to_sink(ServerHandle& handle, std::span<const ChatMessage> messages,
                                             std::int32_t max_tokens, const PieceCallback& on_piece,
                                             base::Clock& clock = base::system_clock());

// server_state: whether the server is alive: fails with Server "exited with {exit_status_text}: {stderr_tail}"
// when the child has ended (without asking it), "health check: HTTP {status}" when "/health" (no key,
// health_timeout) answers another status than 200, and "health check: {client's error}" when it gets no
// answer.
[[nodiscard]] std::expected<void, TranslationError> server_state(ServerHandle& handle);

// server_health_check: Down with server_state's error; else asks "/slots" (with the key, slots_timeout) until
// no slot "is_processing" (Answering, not busy), for at most 3 s on `clock` with 250 ms between requests
// (then Answering, busy); Unresponsive or Unreadable as HealthReport says. Never fails otherwise.
HealthReport server_health_check(ServerHandle& handle, base::Clock& clock = base::system_clock());

}  // namespace tavro::translate
