// The chat calls: every request to an engine's model, through the engine's queue.
//
// Each call takes a turn in the queue of the handle's engine with the handle's user kind, sends the request
// to the handle's model ("translate/server/server_protocol.h": the server child, or the worker in this process),
// records it in the calling thread's request timer ("translate/requests/request_timer.h"), and gives the turn back
// in every case. A final translation (plain) goes before drafts and streaming requests; a running draft of a
// shared engine stops at its next piece when a plain request waits, and a streaming request when any does.
//
//   auto line = chat(engine, messages, 300);
//   if (!line) return std::unexpected(line.error());
//   auto draft = draft_chat(engine, draft_messages, 120, [&] { return line_finished(); });
//   if (!draft && draft.error() == TranslationError::request("draft gave way to a caption")) return;
//
// Any thread; a call blocks its thread while it waits for its turn and while the model answers.
#pragma once

#include <cstdint>
#include <span>

#include "translate/config/engine_config.h"
#include "translate/model.h"
#include "translate/requests/shared_engine.h"
#include "translate/server/server_protocol.h"

namespace tavro::translate {

// chat: a plain turn, then server_chat: the whole answer or its error.
[[nodiscard]] ChatResult chat(const EngineHandle& handle, std::span<const ChatMessage> messages,
                              std::int32_t max_tokens);

// chat_to_sink: a plain turn, then server_chat_to_sink: the answer also goes to `sink`, in pieces from a model
// in this process and once as a whole from the server.
[[nodiscard]] ChatResult chat_to_sink(const EngineHandle& handle, std::span<const ChatMessage> messages,
                                      std::int32_t max_tokens, const PieceCallback& sink);

// chat_streaming_plain: a plain turn, then server_chat_stream with `stop` (may be empty): the answer, nullopt
// when `stop` ended it, or an error.
[[nodiscard]] StreamResult chat_streaming_plain(const EngineHandle& handle, std::span<const ChatMessage> messages,
                                                std::int32_t max_tokens, const StopTest& stop);

// chat_streaming: a streaming turn (nullopt when `stop` answers true while it waits), then server_chat_stream
// stopped (nullopt) as soon as `stop` says so or another request waits in the queue.
[[nodiscard]] StreamResult chat_streaming(const EngineHandle& handle, std::span<const ChatMessage> messages,
                                          std::int32_t max_tokens, const StopTest& stop);

// draft_chat: a draft turn, then server_chat_stream. While it streams on an engine with two or more live
// handles it stops when a plain request waits (`stop` is then not asked), on a private one when `stop` says
// so. Fails with Request "draft gave way to a caption" when it gave up its turn or its stream was stopped,
// else as server_chat_stream.
[[nodiscard]] ChatResult draft_chat(const EngineHandle& handle, std::span<const ChatMessage> messages,
                                    std::int32_t max_tokens, const StopTest& stop);

}  // namespace tavro::translate
