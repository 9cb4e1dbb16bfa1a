// A chat request to the model that an engine runs in this process, with the engine's time-outs.
//
// Until the engine's model has answered once, a request may take the configuration's first-request time-out,
// and so may its silences; afterwards the time-out is the handle's current one and the stall limit its
// minimum. Each answer after the first adapts the time-outs to how long it took.
//
//   Generated answer = in_process_chat(*server, messages, 300, never, show_piece);
//   if (!answer && is_timeout(answer.error())) double_request_timeout(*server);
//
// The protocol's request operations ("translate/server/server_protocol.h") call it for a ServerHandle with a
// `worker`. Any thread.
#pragma once

#include <cstdint>
#include <span>

#include "translate/model.h"
#include "translate/server/server_handle.h"

namespace tavro::translate {

// in_process_chat: in_process_request on server.worker (which must be set) with T = S =
// server.first_request_timeout until server.warm is set, then T = current and S = min of server.timeouts().
// An answer sets `warm`, and adapts the time-outs by its duration when `warm` was set before. Returns the
// request's result; a request that timed out fails with Request "timeout: no answer in this process within
// {whole seconds of T} s", one whose model was declared stuck with Request "timeout: translation in this
// process stopped answering".
[[nodiscard]] Generated in_process_chat(ServerHandle& server, std::span<const ChatMessage> messages,
                                        std::int32_t max_tokens, const StopTest& should_cancel,
                                        const PieceCallback& on_piece);

}  // namespace tavro::translate
