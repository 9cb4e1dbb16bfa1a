// ServerEngine: the translation library's own shared engines as the engine's TranslationEngine, in an engine list
// of its own: a start is one more user of the engine with an equal configuration, whose model (the fake
// llama-server of lib/translate in tests, or the real one) starts with its first user. For the tests of workers
// that ask the session's model themselves.
//
//   auto engines = std::make_shared<testing::ServerEngine>();
//   services.translation = engines;
//   config.translation = folder.config();   // the fake llama-server's folder (translate/testing)
#pragma once

#include <memory>
#include <span>
#include <utility>

#include "engine/models/handle_engine.h"
#include "engine/services/translation_engine.h"
#include "translate/glossary/jargon.h"
#include "translate/packs/language_pack.h"
#include "translate/requests/shared_engine.h"

namespace tavro::engine::testing {

class ServerEngine final : public TranslationEngine {
 public:
  [[nodiscard]] std::expected<RunningEngineRef, translate::TranslationError> shared_engine_start(
      const translate::EngineConfig& config, const SharedFlag& stop) override {
    auto handle = translate::shared_engine_get(config, translate::UserKind::Session, *stop, list_);
    if (!handle) return std::unexpected(handle.error());
    return std::make_shared<HandleEngine>(std::move(*handle));
  }

  void shared_engine_release(const RunningEngineRef& engine) override {
    if (auto* held = dynamic_cast<HandleEngine*>(engine.get())) translate::shared_engine_release(held->handle.engine());
  }

  std::optional<LanguagePair> pack_for_pair(const LanguagePair& pair) const override {
    auto pack = translate::pack_by_code(pair.source + "-" + pair.target);
    if (!pack) return std::nullopt;
    return LanguagePair{.source = std::string(pack->source), .target = std::string(pack->target)};
  }

  translate::JargonTable jargon_list(std::span<const translate::JargonTerm> terms) const override {
    return translate::jargon_list(terms);
  }

 private:
  translate::EngineList list_;
};

}  // namespace tavro::engine::testing
