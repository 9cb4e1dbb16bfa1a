// The starter of the shared translation engine that the start-up hands to the translation worker: a closure
// over the session's stop flag and model hold.
//
//   EngineStarter start = engine_starter(translation, slot, stop);
//   auto engine = start(config.translation);   // Stopped when the session is being dropped
//   if (!engine) report(engine.error().display());
#pragma once

#include <expected>
#include <functional>
#include <memory>

#include "engine/services/model_hold.h"
#include "engine/services/translation_models.h"
#include "engine/shared_values.h"
#include "translate/config/engine_config.h"
#include "translate/translation_error.h"

namespace tavro::engine {

// EngineStarter: starts (or joins) the shared engine for a configuration.
using EngineStarter =
    std::function<std::expected<RunningModelRef, translate::TranslationError>(const translate::EngineConfig&)>;

// engine_starter: a starter that calls shared_engine_start with the session's stop flag and keeps the engine
// in the session's slot (model_hold_keep), then returns it. It fails with Stopped, starting nothing, once the
// stop flag has risen, and with Stopped when the flag rose while the engine started (the engine is released
// again); other failures are the engine's own.
EngineStarter engine_starter(std::shared_ptr<TranslationModels> translation, std::shared_ptr<TranslationModelHold> slot,
                             SharedFlag stop);

}  // namespace tavro::engine
