#include "engine/models/library_translation.h"

#include <memory>
#include <utility>

#include "engine/models/handle_model.h"
#include "translate/glossary/jargon.h"
#include "translate/packs/language_pack.h"

namespace tavro::engine {

std::expected<RunningModelRef, translate::TranslationError> LibraryTranslation::shared_engine_start(
    const translate::EngineConfig& config, const SharedFlag& stop) {
  auto handle = translate::shared_engine_get(config, translate::UserKind::Session, *stop, list_);
  if (!handle) return std::unexpected(handle.error());
  return std::make_shared<HandleModel>(std::move(*handle));
}

std::expected<RunningModelRef, translate::TranslationError> LibraryTranslation::private_engine_start(
    const translate::EngineConfig& config, const SharedFlag& stop) {
  auto handle = translate::shared_engine_create(config, *stop, list_);
  if (!handle) return std::unexpected(handle.error());
  return std::make_shared<HandleModel>(std::move(*handle));
}

void LibraryTranslation::shared_engine_release(const RunningModelRef& engine) {
  if (auto* held = dynamic_cast<HandleModel*>(engine.get())) translate::shared_engine_release(held->handle.engine());
}

std::optional<LanguagePair> LibraryTranslation::pack_for_pair(const LanguagePair& pair) const {
  auto pack = translate::pack_by_code(pair.source + "-" + pair.target);
  if (!pack) return std::nullopt;
  return LanguagePair{.source = std::string(pack->source), .target = std::string(pack->target)};
}

translate::JargonTable LibraryTranslation::jargon_list(std::span<const translate::JargonTerm> terms) const {
  return translate::jargon_list(terms);
}

}  // namespace tavro::engine
