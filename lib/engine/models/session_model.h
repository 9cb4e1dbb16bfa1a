// The session's translation model as the workers without a translator of their own ask it (the caption worker
// and the threads it starts): the engine in the session's model hold, which model loading fills in sessions
// that load one; when the slot is empty the first request starts the engine through the session's engine
// starter, which keeps it there.
//
//   ModelChat model = session_model_chat(slot, engine_starter(translation, slot, stop), config.translation);
//   auto answer = model(messages, translate::kLineTokens);
//   if (!answer) show(answer.error().display());   // "translation server: ..."
//
// Any thread: one start at a time; the requests wait their turn in the engine's own queue.
#pragma once

#include <memory>
#include <string_view>

#include "engine/services/caption_worker.h"
#include "engine/services/engine_starter.h"
#include "engine/services/model_hold.h"
#include "translate/config/engine_config.h"

namespace tavro::engine {

// kModelNotLoadedText: the failure of a request when no engine can be had.
inline constexpr std::string_view kModelNotLoadedText = "the translation model is not loaded";

// session_model_chat: a chat on the device over the slot's engine. With an empty slot it first starts the engine
// with `start` (none: no engine can be had, and the request fails with Server "the translation model is not
// loaded"); a start that failed is not tried again: its error answers every later request, until model loading
// fills the slot.
ModelChat session_model_chat(std::shared_ptr<TranslationModelHold> slot, EngineStarter start,
                             translate::EngineConfig config);

}  // namespace tavro::engine
