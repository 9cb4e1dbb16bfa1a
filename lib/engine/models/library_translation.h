// LibraryTranslation: the translation library's shared engines as the engine's TranslationModels: a start is
// one more user of the listed engine with an equal configuration, whose model (the llama.cpp server child or
// the in-process model) starts with its first user; the built-in pack table and the jargon table are the
// library's. The program runs over the library's own list (translate::translation_model_list()); tests give one of
// theirs.
//
//   services.translation = std::make_shared<LibraryTranslation>();
//   load.private_engine = [translation](auto& config, auto& stop) {   // sessions that want an engine alone
//     return translation->private_engine_start(config, stop);
//   };
#pragma once

#include <span>

#include "engine/services/translation_models.h"
#include "translate/requests/shared_engine.h"

namespace tavro::engine {

class LibraryTranslation : public TranslationModels {
 public:
  // LibraryTranslation: over `list`, which must outlive it.
  explicit LibraryTranslation(translate::TranslationModelList& list = translate::translation_model_list())
      : list_(list) {}

  [[nodiscard]] std::expected<RunningModelRef, translate::TranslationError> shared_engine_start(
      const translate::EngineConfig& config, const SharedFlag& stop) override;
  void shared_engine_release(const RunningModelRef& engine) override;
  std::optional<LanguagePair> pack_for_pair(const LanguagePair& pair) const override;
  translate::JargonTable jargon_list(std::span<const translate::JargonTerm> terms) const override;
  // private_engine_start: a new engine of `config` that is not listed, so no other user finds it
  // (translate::shared_engine_create); shared_engine_release releases it as any other.
  [[nodiscard]] std::expected<RunningModelRef, translate::TranslationError> private_engine_start(
      const translate::EngineConfig& config, const SharedFlag& stop);

 private:
  translate::TranslationModelList& list_;
};

}  // namespace tavro::engine
