// A Translator made for one caller's requests over a shared engine, and the streamed request of one instruction
// and one text that such a caller sends through it with the plain model.
//
//   Translator pass = translator_state_new(std::move(handle), *pack_by_code("en-ko"));
//   StreamResult reply = chat_streaming_flagged(pass, instruction, request_json, 1100, [&] { return stopping(); });
//   if (reply && !*reply) wait_and_retry();   // no reply: the request gave way or was stopped
#pragma once

#include <cstdint>
#include <string_view>

#include "translate/packs/language_pack.h"
#include "translate/requests/shared_engine.h"
#include "translate/server/server_protocol.h"
#include "translate/translator.h"

namespace tavro::translate {

// translator_state_new: a Translator of the value form over `engine` for `pack`: an empty glossary whose
// Korean mode is on exactly when the pack's source code is "ko", an empty history, no line in progress and
// nothing prefetched, full (not condensed) requests that may start with a draft prefix, no tone.
Translator translator_state_new(EngineHandle engine, LanguagePack pack);

// chat_streaming_flagged: [system, user] through chat_streaming on the translator's device engine, with the
// calling thread's request flag at 1 (the plain model) for the request and put back on every path. The
// outcome of chat_streaming: the reply, nullopt when `stop` ended it or it gave way, or the error.
[[nodiscard]] StreamResult chat_streaming_flagged(const Translator& translator, std::string_view system,
                                                  std::string_view user, std::int32_t max_tokens, const StopTest& stop);

}  // namespace tavro::translate
