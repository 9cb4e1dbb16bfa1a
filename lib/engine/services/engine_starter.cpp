#include "engine/services/engine_starter.h"

#include <utility>

namespace tavro::engine {

EngineStarter engine_starter(std::shared_ptr<TranslationModels> translation, std::shared_ptr<TranslationModelHold> slot,
                             SharedFlag stop) {
  return [translation = std::move(translation), stop = std::move(stop), slot = std::move(slot)](
             const translate::EngineConfig& config) -> std::expected<RunningModelRef, translate::TranslationError> {
    if (flag_is_set(stop)) return std::unexpected(translate::TranslationError::stopped());
    auto engine = TAVRO_TRY(translation->shared_engine_start(config, stop));
    if (!model_hold_keep(*slot, engine, *translation, stop)) {
      return std::unexpected(translate::TranslationError::stopped());
    }
    return engine;
  };
}

}  // namespace tavro::engine
